#pragma once
#include "core/ZpObject.h"

#include <functional>
#include <string>
#include <vector>

// The receiver of animation-end events in templates: __END_ANIMATION__ raises the callback
// (the handlers named in the template, then the code's), __END_ANIMATION_INACTIVE_ sets its
// own node inactive.
class EndAnimation : public ZpObject {
    NM_TYPE(EndAnimation)
public:
    // "callbacks": handler names, called on the parents of this node.
    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void __END_ANIMATION__();
    void __END_ANIMATION_INACTIVE_();
    void DisposeObject() override;

    std::vector<std::string> m_ListOfHandler;
    std::function<void()> m_Callback;
};
