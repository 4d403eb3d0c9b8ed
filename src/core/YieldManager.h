/*
 * Caches one WaitForSeconds per exact float duration, so routines that wait equally long share it.
 */
#pragma once
#include "core/SingletonObject.h"
#include "engine/Routine.h"
#include "engine/meta/TypeName.h"

#include <map>

// Reusable wait objects for routines, one per duration.
class YieldManager : public SingletonObject<YieldManager> {
    NM_PLAIN_TYPE(YieldManager)
public:
    // The reference survives later insertions, as std::map does not move its entries, but not a
    // call to Clear.
    const WaitForSeconds& GetYield(float time) {
        auto it = m_YieldDic.find(time);
        if (it == m_YieldDic.end()) it = m_YieldDic.emplace(time, WaitForSeconds{time}).first;
        return it->second;
    }
    void Clear() { m_YieldDic.clear(); }
    size_t Count() const { return m_YieldDic.size(); }

private:
    std::map<float, WaitForSeconds> m_YieldDic;
};
