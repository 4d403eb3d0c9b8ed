#include "StoryGraph.h"

#include "StoryWalker.h"
#include "story/ChoiceKind.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace pack {
namespace {

// Makes raw text fit for a quoted DOT string. It must run before a label's \n breaks are added,
// because it would double their backslash and Graphviz would print it instead of starting a new
// line.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Shortens to at most `max` characters (UTF-8 aware) and drops colour markup.
std::string Caption(const std::string& text, size_t max = 18) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            size_t close = text.find(']', i);
            // A colour tag holds six characters, which puts its closing bracket 7 places after the
            // opening one; [-] goes too. Other bracketed text stays, as does a bracket that never
            // closes.
            if (close != std::string::npos && (close - i == 7 || text.compare(i, 3, "[-]") == 0)) {
                i = close;
                continue;
            }
        }
        plain += text[i];
    }
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the others are counted.
        // The cut waits for the start of one character too many: with max 18, a text of 18 comes
        // back whole, one of 19 as its first 18 plus the ellipsis.
        if ((c & 0xC0) != 0x80) {
            if (chars == max) return out + "…";
            ++chars;
        }
        out += plain[i];
    }
    return out;
}

const char* TypeName(int type) {
    switch (type) {
        case kPrologue: return "prologue";
        case kMainStory: return "episode";
        case kSideStory: return "side story";
        case kHidden: return "hidden ending";
        case kHappy: return "happy ending";
        case kNormal: return "normal ending";
        case kBad: return "bad ending";
        default: return "direction";
    }
}

class Writer {
public:
    explicit Writer(const ContentTree& tree) : m_Tree(tree), m_Reach(StoryWalker::Walk(tree)) {}

    std::string Run() {
        m_Out << "digraph story {\n"
                 "  rankdir=TB; newrank=true; fontname=\"NanumGothic\";\n"
                 "  node [fontname=\"NanumGothic\", fontsize=10, style=filled, fillcolor=\"#F4F1EA\", color=\"#2C2F50\"];\n"
                 "  edge [fontname=\"NanumGothic\", fontsize=9, color=\"#2C2F50\"];\n";
        for (const auto& r : m_Tree.directions.rows) Direction(r.data);
        for (const auto& r : m_Tree.endings.rows) Direction(r.data);
        for (const auto& r : m_Tree.badEndings.rows)
            m_Out << "  B" << r.data.BAD_INDEX << " [shape=octagon, fillcolor=\"#B23A48\", fontcolor=\"#F4F1EA\", label=\"bad "
                  << r.data.BAD_INDEX << "\\nrecord " << r.data.SCEN_NUMBER << "\"];\n";
        Links();
        m_Out << "}\n";
        return m_Out.str();
    }

private:
    // Takes the first text row whose INDEX matches, or gives an empty string when there is none.
    // The result is still unescaped; the caller sees to that.
    std::string Title(const BASE_DIRECTION_SEQ_DATA& d) const {
        for (const auto& r : m_Tree.texts.rows)
            if (r.data.INDEX == d.STRING_INDEX) return Caption(r.data.STRING, 20);
        return "";
    }

    // Draws one direction or ending. The box is written in every case, but choices, flow and end
    // point need an episode and a stored walk, so a direction without them appears as a bare box.
    void Direction(const BASE_DIRECTION_SEQ_DATA& d) {
        const Episode* ep = m_Tree.EpisodeOf(d);
        std::string id = "d" + std::to_string(d.INDEX);
        // The range test relies on the ending types being numbered without other types between
        // kHidden and kBad.
        bool ending = d.TYPE >= kHidden && d.TYPE <= kBad;
        const char* fill = d.TYPE == kHappy    ? "#E9A23B"
                           : d.TYPE == kHidden ? "#8E7CC3"
                           : d.TYPE == kNormal ? "#C9C6BD"
                           : d.TYPE == kSideStory ? "#A9C4D8"
                                                  : "#F4F1EA";
        m_Out << "  subgraph cluster_" << id << " {\n    style=rounded; color=\"#2C2F50\"; label=\"\";\n";
        m_Out << "    " << id << " [shape=" << (ending ? "doubleoctagon" : "box") << ", fillcolor=\"" << fill
              << "\", label=\"" << d.INDEX << " " << TypeName(d.TYPE) << " " << d.SCEN_NUMBER << "\\n"
              << Escape(Title(d)) << "\"];\n";
        auto walkIt = m_Reach.walks.find(StoryWalker::EpisodeKey(d));
        if (ep && walkIt != m_Reach.walks.end()) {
            const EpisodeWalk& walk = walkIt->second;
            std::string end = id + "_end";
            m_Out << "    " << end << " [shape=point, width=0.12, fillcolor=\"#2C2F50\"];\n";
            for (int line : walk.choiceLines) {
                const EPISODE_DATA* l = ep->Line(line);
                std::string group = id + "_c" + std::to_string(line);
                auto rows = m_Tree.SelectRows(l->SELECT_CODE);
                std::string kind = ChoiceKind::Describe(ChoiceKind::Of(rows));
                m_Out << "    " << group << " [shape=diamond, label=\"" << kind << " " << l->SELECT_CODE << "\\nline "
                      << line << "\"];\n";
                for (const auto* s : rows) {
                    // The line is left out of this name because the flow pairs identify an option
                    // by SELECT_INDEX alone. Two lines of one direction with the same SELECT_CODE
                    // therefore share their option nodes.
                    std::string option = id + "_o" + std::to_string(s->SELECT_INDEX);
                    std::string label = Escape(std::to_string(s->SELECT_INDEX) + " " + Caption(ep->Text(s->INDEX_BUTTON)));
                    if (ChoiceKind::IsPaid(*s)) label += "\\n" + std::to_string(s->QTY) + " clovers";
                    if (ChoiceKind::HasAdvertisement(*s)) label += "\\nadvertisement";
                    if (!s->IMAGE.empty()) label += "\\npicture " + Escape(s->IMAGE);
                    m_Out << "    " << option << " [shape=note, label=\"" << label << "\"];\n";
                    m_Out << "    " << group << " -> " << option << ";\n";
                    // The line right after the button tells whether the option leads straight to a
                    // bad ending. Adding 1LL keeps the sum from overflowing int. The edge goes to
                    // m_Links, since naming a node inside an open cluster would make Graphviz draw
                    // it there.
                    if (const EPISODE_DATA* first = ep->Line(s->INDEX_BUTTON + 1LL); first && first->BAD_INDEX)
                        m_Links << "  " << option << " -> B" << first->BAD_INDEX << " [color=\"#B23A48\"];\n";
                    if (s->DIR_INDEX)
                        m_Links << "  " << option << " -> d" << s->DIR_INDEX
                                << " [style=dashed, label=\"next direction\"];\n";
                }
            }
            // A from of 0 is the start of the episode, otherwise an option; a negative to is the
            // end, otherwise a choice line. In direction 3, (0, 12) becomes d3 -> d3_c12 and (7,
            // -1) becomes d3_o7 -> d3_end.
            for (const auto& [from, to] : walk.flow) {
                std::string a = from == 0 ? id : id + "_o" + std::to_string(from);
                std::string b = to < 0 ? end : id + "_c" + std::to_string(to);
                m_Out << "    " << a << " -> " << b << ";\n";
            }
        }
        m_Out << "  }\n";
    }

    // An empty result means no condition, and Links then leaves the edge unlabelled. NEED_TYPE 4
    // with NEED_INDEX 12 gives "if choice 12".
    std::string Condition(const DIRECTION_SEQ_DATA& d) const {
        switch (d.NEED_TYPE) {
            case 0: return "";
            case 1:
            case 2: return "if story " + std::to_string(d.NEED_INDEX);
            case 3: return "if cut scene " + std::to_string(d.NEED_INDEX);
            case 4: return "if choice " + std::to_string(d.NEED_INDEX);
            case 5: return "after hidden " + std::to_string(d.NEED_INDEX);
            case 6: return "after happy " + std::to_string(d.NEED_INDEX);
            case 7: return "after bad " + std::to_string(d.NEED_INDEX);
            default: return "never";
        }
    }

    void Links() {
        // Scene numbers that some row other than a side story carries. A NEXT_SCEN_NUMBER outside
        // this set has no direction to go on to, so the edge leads to the ending choice.
        std::set<int> mains;
        for (const auto& r : m_Tree.directions.rows)
            if (r.data.TYPE != kSideStory) mains.insert(r.data.SCEN_NUMBER);
        bool endingsUsed = false;
        for (const auto& r : m_Tree.directions.rows) {
            const auto& d = r.data;
            std::string end = "d" + std::to_string(d.INDEX) + "_end";
            // Without a walk no end point was drawn, and naming it here would make Graphviz invent
            // a stray node, so the edge starts at the box.
            if (!m_Reach.walks.count(StoryWalker::EpisodeKey(d))) end = "d" + std::to_string(d.INDEX);
            if (d.TYPE == kSideStory) {
                m_Out << "  unlock_" << d.INDEX << " [shape=plaintext, style=\"\", label=\"" << Condition(d)
                      << "\"];\n  unlock_" << d.INDEX << " -> d" << d.INDEX << " [style=dotted];\n";
                continue;
            }
            if (!mains.count(d.NEXT_SCEN_NUMBER)) {
                m_Out << "  " << end << " -> endings;\n";
                endingsUsed = true;
                continue;
            }
            // As the main-story rule picks: the first unconditional row, or a conditional one.
            bool unconditional = false;
            for (const auto& n : m_Tree.directions.rows) {
                if (n.data.TYPE == kSideStory || n.data.SCEN_NUMBER != d.NEXT_SCEN_NUMBER) continue;
                // exchange returns the old flag, so the first unconditional row passes and later
                // ones are skipped; conditional rows never touch the flag. For unconditional A,
                // conditional B and unconditional C, edges go to A and B.
                if (n.data.NEED_TYPE == 0 && std::exchange(unconditional, true)) continue;
                m_Out << "  " << end << " -> d" << n.data.INDEX;
                std::string cond = Condition(n.data);
                if (!cond.empty()) m_Out << " [label=\"" << cond << "\"]";
                m_Out << ";\n";
            }
        }
        if (endingsUsed || !m_Tree.endings.rows.empty()) {
            m_Out << "  endings [shape=house, fillcolor=\"#2C2F50\", fontcolor=\"#F4F1EA\", label=\"ending choice\"];\n";
            for (const auto& r : m_Tree.endings.rows) {
                const auto& e = r.data;
                std::string label = "after " + std::to_string(e.RESULT_INDEX);
                if (!e.NEED_INDEX.empty()) {
                    label += "\\nneeds";
                    for (const auto& n : e.NEED_INDEX) label += " " + std::to_string(n.INDEX);
                }
                if (e.TYPE == kHidden) label += "\\nvia the selector";
                m_Out << "  endings -> d" << e.INDEX << " [label=\"" << label << "\"];\n";
            }
        }
        // Only now, with all clusters closed, can the held-back edges name nodes of other clusters
        // without pulling them in.
        m_Out << m_Links.str();
    }

    const ContentTree& m_Tree;
    StoryReach m_Reach;
    std::ostringstream m_Out;
    std::ostringstream m_Links;
};

}  // namespace

std::string StoryGraph::Dot(const ContentTree& tree) { return Writer(tree).Run(); }

}  // namespace pack
