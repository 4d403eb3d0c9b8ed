#pragma once
#include "engine/meta/Enum.h"
#include "story/records/SELECT_DATA.h"

#include <vector>

// What a choice group shows and what each of its rows asks, read off the filled columns. The
// screens and the content tools both take it from here, so they never disagree about a group.
class ChoiceKind {
public:
    NM_NESTED_ENUM(kTYPE, None = 0, Default = 1, TimeAttack = 2, Image = 3)

    // A picture choice shows exactly this many rows, side by side.
    static constexpr size_t kIMAGE_ROWS = 2;

    // Row by row in file order: the first row with a time limit makes a timed group, the first
    // with a picture a picture group, and a timed row decides before its own picture. No such
    // row: a column of text buttons.
    static kTYPE Of(const SELECT_DATA& row) {
        if (row.TIME_LIMIT != 0) return kTYPE::TimeAttack;
        if (!row.IMAGE.empty()) return kTYPE::Image;
        return kTYPE::Default;
    }
    static kTYPE Of(const std::vector<SELECT_DATA>& rows) {
        for (const SELECT_DATA& r : rows)
            if (kTYPE t = Of(r); t != kTYPE::Default) return t;
        return kTYPE::Default;
    }
    static kTYPE Of(const std::vector<const SELECT_DATA*>& rows) {
        for (const SELECT_DATA* r : rows)
            if (kTYPE t = Of(*r); t != kTYPE::Default) return t;
        return kTYPE::Default;
    }
    // The group kind in the tools' words.
    static const char* Describe(kTYPE type) {
        switch (type) {
            case kTYPE::TimeAttack: return "timed choice";
            case kTYPE::Image: return "picture choice";
            default: return "choice";
        }
    }

    // A row costs clovers until it is bought, and is then owned for good as its SELECT_INDEX.
    static bool IsPaid(const SELECT_DATA& row) { return row.QTY != 0; }
    // A row taken only after a rewarded video.
    static bool HasAdvertisement(const SELECT_DATA& row) { return row.ADVERTISEMENT != 0; }
};
