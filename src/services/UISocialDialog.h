#pragma once
#include "core/ZpLayer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Texture;
class UIInput;
class UILabel;
class UITexture;

// The stand-in social networks' own screens: a sign-in asking for the account name, and a
// compose dialog showing the picture about to be posted. Each answers once.
class UISocialDialog : public ZpLayer {
    NM_TYPE(UISocialDialog)
public:
    void Initialization() override;
    void OnEscapeEvent() override { OnBtnCancel(); }
    void DisposeObject() override;

    // Sign-in: the account name typed, or nullopt when the player cancelled.
    void ShowSignIn(const std::string& provider, std::function<void(std::optional<std::string>)> answer);
    // Compose: true when the player sent the post.
    void ShowCompose(const std::string& provider, std::shared_ptr<Texture> picture, const std::string& message,
                     std::function<void(bool)> answer);
    void OnBtnOk();
    void OnBtnCancel();

    // Opens the dialog (pushing it when needed) and returns it; null when it cannot be made.
    static UISocialDialog* Open();

private:
    void Answer(bool ok);
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfMessage;
    Ref<UIInput> m_InputOfName;
    Ref<UITexture> m_TextureOfPicture;
    Ref<Node> m_RootOfName;
    std::function<void(std::optional<std::string>)> m_SignInAnswer;
    std::function<void(bool)> m_ComposeAnswer;
};
