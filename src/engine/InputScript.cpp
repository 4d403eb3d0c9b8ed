/*
 * Plays a text script of UI commands. Parse checks each line up front and turns it into a Command,
 * so Step can convert arguments without testing them again. Step is called over and over with the
 * elapsed time and runs commands until one needs more frames; taps, keys and text go into the
 * m_Input queue, and the next command is held back until that queue is empty. Waiting commands
 * keep their state in members between calls, and those that read a story go through StepStory.
 */
#include "engine/InputScript.h"

#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

#include <cmath>
#include <sstream>

namespace {
// The whole word has to be a finite number: "1.5" passes, while "1.5s" fails on the used length
// and "inf" on the finite test. stof throws on words that are no number or out of range, which
// also counts as a failure. `out` may have been written even when the result is false.
bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// Works like ParseFloat for whole numbers, with a lower bound: with min 1, "3" passes while "0"
// and "3x" do not.
bool ParseCount(const std::string& s, int min, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size() && out >= min;
    } catch (...) {
        return false;
    }
}

// Step sends these verbs to StepStory, so a new story command has to be added here as well as to
// the checks in Parse.
bool IsStoryVerb(const std::string& v) { return v == "read-to-choice" || v == "choose" || v == "until-line" || v == "skip-line"; }

std::string Describe(const std::optional<InputScript::StoryPlace>& p) {
    return p ? "line " + std::to_string(p->line) + " of direction " + std::to_string(p->direction) : std::string("no story playing");
}

std::string Trim(const std::string& s) {
    // Taking off the carriage return lets scripts with Windows line ends parse. For "  ab " a is 2
    // and b is 3, which gives a length of 2.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The text of the label or text field at PATH; empty when there is none.
std::string LabelText(const std::string& path) {
    Node* n = InputScript::FindPath(path);
    if (!n) return {};
    if (auto* in = n->GetComponent<UIInput>()) return in->GetValue();
    if (auto* l = n->GetComponent<UILabel>()) return l->GetText();
    return {};
}

// Where a tap on a node lands: its collider's centre, else its widget's centre, else the node.
Vector2 TapPoint(Node* n) {
    // The result is in world units; callers pass it through WorldToScreen. The collider's centre
    // is an offset scaled with the node: a node at (100, 50) with scale 2 and centre (10, 5) is
    // tapped at (120, 60).
    Vector3 p = n->WorldPosition();
    Vector3 s = n->WorldScale();
    if (auto* c = n->GetComponent<BoxCollider>()) return {p.x + c->center.x * s.x, p.y + c->center.y * s.y};
    if (auto* w = n->GetComponent<UIWidget>()) {
        Rect r = w->WorldRect();
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    return {p.x, p.y};
}

// The front-most active text field (panel depth, then widget depth).
UIInput* FrontInput() {
    UIInput* best = nullptr;
    int bestPanel = 0, bestWidget = 0;
    for (const auto& root : Engine::Get().Roots()) {
        if (!root->ActiveSelf()) continue;
        for (UIInput* in : root->GetComponentsInChildren<UIInput>(false)) {
            const UIPanel* p = UIPanel::Find(in->GetNode());
            const UIWidget* w = in->GetNode()->GetComponent<UIWidget>();
            int pd = p ? p->depth : 0, wd = w ? w->depth : 0;
            // Panel depth decides first and widget depth only between equal panels. With both
            // equal, the field visited later wins.
            if (!best || pd > bestPanel || (pd == bestPanel && wd >= bestWidget)) best = in, bestPanel = pd, bestWidget = wd;
        }
    }
    return best;
}
}  // namespace

bool InputScript::LoadFile(const std::string& path) {
    auto text = FileUtil::ReadText(path);
    if (!text) {
        m_sError = "cannot read input script " + path;
        return false;
    }
    return LoadText(*text);
}

bool InputScript::LoadText(const std::string& text) { return Parse(text); }

// Starts the script over, dropping the on-top rules of an earlier one. It stops at the first bad
// line and leaves the reason in m_sError.
bool InputScript::Parse(const std::string& text) {
    m_Commands.clear();
    m_OnTop.clear();
    m_sAnsweredTop.clear();
    m_nNext = 0;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        // Blank lines and comments are counted too, so the number in a message matches the line in
        // the file.
        ++line;
        std::string l = Trim(raw);
        if (l.empty() || l[0] == '#') continue;
        Command c;
        c.line = line;
        size_t sp = l.find_first_of(" \t");
        c.verb = l.substr(0, sp);
        // The rest is kept as one string beside the split words, because `type` and the text
        // commands need the spaces inside their text.
        c.rest = sp == std::string::npos ? std::string() : Trim(l.substr(sp));
        std::istringstream words(c.rest);
        for (std::string w; words >> w;) c.args.push_back(w);
        auto bad = [&](const std::string& why) {
            m_sError = "input script line " + std::to_string(line) + ": " + why;
            return false;
        };
        float f = 0;
        const std::string& v = c.verb;
        // In these checks the argument count comes first, so a missing argument is never read. `f`
        // and `n` only receive the parsed values; Step converts the words again when the command
        // runs.
        if (v == "wait" && !(c.args.size() == 1 && ParseFloat(c.args[0], f) && f >= 0)) return bad("wait takes a number of seconds");
        if (v == "frames" && !(c.args.size() == 1 && ParseFloat(c.args[0], f) && f >= 0)) return bad("frames takes a frame count");
        if (v == "tap" && c.args.size() != 1) return bad("tap takes a node path");
        if (v == "tap-at" && !(c.args.size() == 2 && ParseFloat(c.args[0], f) && ParseFloat(c.args[1], f))) return bad("tap-at takes X Y");
        if (v == "key" && !(c.args.size() == 1 && (c.args[0] == "back" || c.args[0] == "left"))) return bad("key takes back or left");
        if (v == "type" && c.rest.empty()) return bad("type takes a text");
        if (v == "until-top" && !(c.args.size() == 1 || (c.args.size() == 2 && ParseFloat(c.args[1], f) && f >= 0)))
            return bad("until-top takes CLASS [TIMEOUT]");
        if (v == "expect-top" && c.args.size() != 1) return bad("expect-top takes a class name");
        if (v == "expect-text" && c.args.empty()) return bad("expect-text takes PATH TEXT");
        if (v == "until-text" && c.args.size() < 2) return bad("until-text takes PATH TEXT");
        if (v == "screenshot" && !(c.args.size() == 1 && FileUtil::IsSafeRelativePath(c.args[0]) && c.args[0].find('/') == std::string::npos))
            return bad("screenshot takes a plain file name");
        if (v == "quit" && !c.args.empty()) return bad("quit takes nothing");
        int n = 0;
        // Accepts exactly i arguments, or one more that is a number of at least 0. For choose i is
        // 1, so "choose 2" and "choose 2 30" both pass.
        auto timeoutAt = [&](size_t i) { return c.args.size() == i || (c.args.size() == i + 1 && ParseFloat(c.args[i], f) && f >= 0); };
        if ((v == "read-to-choice" || v == "skip-line") && !timeoutAt(0)) return bad(v + " takes [TIMEOUT]");
        if (v == "choose" && !(c.args.size() >= 1 && ParseCount(c.args[0], 1, n) && timeoutAt(1))) return bad("choose takes N [TIMEOUT], N from 1");
        if (v == "until-line" && !(c.args.size() >= 2 && ParseCount(c.args[0], 1, n) && ParseCount(c.args[1], 1, n) && timeoutAt(2)))
            return bad("until-line takes DIRECTION LINE [TIMEOUT]");
        if (v == "on-top" && c.args.size() != 2) return bad("on-top takes CLASS PATH");
        static const char* known[] = {"wait", "frames", "tap", "tap-at", "key", "type", "until-top", "expect-top", "expect-text", "until-text",
                                      "screenshot", "quit", "read-to-choice", "choose", "until-line", "skip-line", "on-top"};
        if (std::find(std::begin(known), std::end(known), v) == std::end(known)) return bad("unknown command '" + v + "'");
        m_Commands.push_back(std::move(c));
    }
    return true;
}

// The first part of the path may name a node at any depth, and the remainder is looked up from
// that node: "Shop/Buy" looks for Buy under each node called Shop. A match whose target is missing
// or inactive is passed over and the search goes on, so of several nodes with one name the first
// with an active target is returned.
Node* InputScript::FindPath(const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    Node* found = nullptr;
    for (const auto& root : Engine::Get().Roots()) {
        root->Visit([&](Node* n) {
            if (found || n->IsDestroyed() || n->GetName() != first) return;
            Node* target = rest.empty() ? n : n->Find(rest);
            if (target && target->ActiveInHierarchy()) found = target;
        });
        if (found) break;
    }
    return found;
}

InputScript::Status InputScript::Fail(const Command& c, const std::string& why) {
    m_sError = "input script line " + std::to_string(c.line) + " (" + c.verb + (c.rest.empty() ? "" : " " + c.rest) + "): " + why;
    return Status::Failed;
}

InputScript::Status InputScript::StepStory(const Command& c) {
    const std::string& v = c.verb;
    if (!m_Story.place || !m_Story.options) return Fail(c, "this client has no story to read");
    std::optional<StoryPlace> place = m_Story.place();
    std::vector<Node*> options = m_Story.options();
    // The first call for a command notes where the story and the screens stand, which skip-line
    // compares with later. m_fSincePress starts at a full interval so that the first press need
    // not wait.
    if (!m_bWaiting) {
        m_bWaiting = true;
        m_fWaited = 0;
        m_StartPlace = place;
        m_sStartTop = m_Hooks.topLayer ? m_Hooks.topLayer() : std::string();
        m_fSincePress = kPressInterval;
    }
    // The index of the optional time-out depends on the arguments before it: none for
    // read-to-choice and skip-line, one for choose, two for until-line.
    size_t timeoutArg = v == "choose" ? 1 : v == "until-line" ? 2 : 0;
    float timeout = c.args.size() > timeoutArg ? std::stof(c.args[timeoutArg]) : kStoryTimeout;
    auto done = [&] {
        m_bWaiting = false;
        ++m_nNext;
        return Status::Done;
    };
    if (v == "read-to-choice" && !options.empty()) return done();
    // Without options on screen, choose falls through to the press below, so it reads on to the
    // next choice by itself. N counts from 1, hence the n - 1.
    if (v == "choose" && !options.empty()) {
        size_t n = static_cast<size_t>(std::stoi(c.args[0]));
        if (n > options.size()) return Fail(c, "the choice at " + Describe(place) + " has " + std::to_string(options.size()) + " options");
        m_Input.Tap(Engine::Get().WorldToScreen(TapPoint(options[n - 1])));
        // The command is complete, but Running is returned so that the queued tap reaches its
        // frames before the next command looks at the screen.
        done();
        return Status::Running;
    }
    if (v == "until-line") {
        StoryPlace want{std::stoi(c.args[0]), std::stoi(c.args[1])};
        // The wanted line is tested before the options, so arriving there counts even if a choice
        // opens at the same place. A choice anywhere else ends the command, because reading cannot
        // go past it.
        if (place && *place == want) return done();
        if (!options.empty()) return Fail(c, "a choice opened at " + Describe(place) + " first");
    }
    // A screen coming over the story (a bad ending's question, a report) also ends the line.
    bool screenChanged = m_Hooks.topLayer && m_Hooks.topLayer() != m_sStartTop;
    if (v == "skip-line" && (place != m_StartPlace || !options.empty() || screenChanged)) return done();
    // Tested after the ways to succeed, so a goal reached on the last frame still counts.
    if (m_fWaited >= timeout) return Fail(c, "timed out at " + Describe(place));
    // The reader's advance key: it finishes a line's typing, then moves to the next line. A
    // choice on screen takes no advance, so only lines are read through.
    // Pressed at a reader's pace: an entrance that jumps near its end on a press needs that
    // moment to finish, or presses in a row hold it there.
    if (place && options.empty() && m_fSincePress >= kPressInterval) {
        m_Input.LeftArrow();
        m_fSincePress = 0;
    }
    return Status::Running;
}

InputScript::Status InputScript::Step(float dt) {
    // Input already queued is fed to the coming frames first.
    if (!m_Input.Empty()) return Status::Running;
    if (!m_OnTop.empty() && m_Hooks.topLayer) {
        // Once each time the screen comes up: a tap that does not close it is not repeated.
        std::string top = m_Hooks.topLayer();
        // The mark is dropped as soon as another screen is on top, so the same screen is answered
        // again when it comes back. It is set only after a tap: while the node is not there yet,
        // each Step tries again.
        if (top != m_sAnsweredTop) m_sAnsweredTop.clear();
        for (const auto& [cls, path] : m_OnTop)
            if (cls == top && m_sAnsweredTop.empty())
                if (Node* n = FindPath(path)) {
                    m_Input.Tap(Engine::Get().WorldToScreen(TapPoint(n)));
                    m_sAnsweredTop = top;
                    return Status::Running;
                }
    }
    // Commands that need no frame, such as expect-top and screenshot, continue the loop and share
    // one Step. Those that queue input return Running.
    while (m_nNext < m_Commands.size()) {
        const Command& c = m_Commands[m_nNext];
        const std::string& v = c.verb;
        if (IsStoryVerb(v)) {
            // The first call only starts the clocks, so the time before the command began is not
            // counted.
            if (m_bWaiting) m_fWaited += dt, m_fSincePress += dt;
            Status s = StepStory(c);
            // From StepStory, Done means that this one command is finished and m_nNext has moved
            // on; from Step it means that the whole script is.
            if (s == Status::Done) continue;
            return s;
        }
        if (v == "wait" || v == "frames" || v == "until-top" || v == "until-text") {
            if (!m_bWaiting) {
                m_bWaiting = true;
                m_fWaited = 0;
                m_dRealStart = m_Hooks.realSeconds ? m_Hooks.realSeconds() : 0;
                // The count is cut to a whole number. "frames 2" sets 2 on the first Step, drops
                // to 1 and then 0 on the next two, and the following command runs in that third
                // Step.
                m_nFramesLeft = v == "frames" ? static_cast<int>(std::stof(c.args[0])) : 0;
            } else {
                m_fWaited += dt;
                --m_nFramesLeft;
            }
            bool over = false;
            // The small allowance makes up for rounding when many frame times are added: a sum of
            // 0.99995 is enough for "wait 1".
            if (v == "wait") over = m_fWaited >= std::stof(c.args[0]) - 1e-4f;
            else if (v == "frames") over = m_nFramesLeft <= 0;
            else if (v == "until-text") {
                std::string have = LabelText(c.args[0]);
                // The wanted text is what follows the path, spaces inside included. It may match
                // the label with its markup or without. A node that does not exist yet reads as
                // empty text, so the wait goes on.
                if (have == Trim(c.rest.substr(c.args[0].size())) || UILabel::StripMarkup(have) == Trim(c.rest.substr(c.args[0].size()))) over = true;
                else if (m_fWaited >= kDefaultTimeout && (!m_Hooks.realSeconds || m_Hooks.realSeconds() - m_dRealStart >= kDefaultTimeout))
                    return Fail(c, "timed out; the text is \"" + have + "\"");
            } else {
                std::string top = m_Hooks.topLayer ? m_Hooks.topLayer() : std::string();
                if (top == c.args[0] || (top.empty() && c.args[0] == "none")) over = true;
                else if (float limit = c.args.size() > 1 ? std::stof(c.args[1]) : kDefaultTimeout;
                         m_fWaited >= limit && (!m_Hooks.realSeconds || m_Hooks.realSeconds() - m_dRealStart >= limit))
                    return Fail(c, "timed out; the top layer is " + (top.empty() ? std::string("none") : top));
            }
            if (!over) return Status::Running;
            m_bWaiting = false;
            ++m_nNext;
            continue;
        }
        // From here on each command runs once, so it is counted as run before it acts.
        ++m_nNext;
        Engine& e = Engine::Get();
        if (v == "tap") {
            Node* n = FindPath(c.args[0]);
            if (!n) return Fail(c, "no active node at that path");
            m_Input.Tap(e.WorldToScreen(TapPoint(n)));
            return Status::Running;
        }
        if (v == "tap-at") {
            // X and Y are world coordinates, converted like the point of a node, and not device
            // pixels.
            m_Input.Tap(e.WorldToScreen({std::stof(c.args[0]), std::stof(c.args[1])}));
            return Status::Running;
        }
        if (v == "key") {
            if (c.args[0] == "back") m_Input.Back();
            else m_Input.LeftArrow();
            return Status::Running;
        }
        if (v == "type") {
            // A field that is already selected keeps the focus; otherwise the front-most one is
            // selected, so a script need not tap it first.
            if (!UIEventSystem::SelectedInput())
                if (UIInput* in = FrontInput()) UIEventSystem::Select(in);
            if (!UIEventSystem::SelectedInput()) return Fail(c, "no text field to type into");
            m_Input.Type(c.rest);
            return Status::Running;
        }
        if (v == "expect-top") {
            std::string top = m_Hooks.topLayer ? m_Hooks.topLayer() : std::string();
            if (top != c.args[0] && !(top.empty() && c.args[0] == "none")) return Fail(c, "the top layer is " + (top.empty() ? std::string("none") : top));
            continue;
        }
        if (v == "expect-text") {
            // A path without a text passes Parse and gives an empty string here, so it expects the
            // label to be empty.
            std::string want = Trim(c.rest.substr(c.args[0].size()));
            Node* n = FindPath(c.args[0]);
            if (!n) return Fail(c, "no active node at that path");
            if (!n->GetComponent<UIInput>() && !n->GetComponent<UILabel>()) return Fail(c, "the node has no label");
            std::string have = LabelText(c.args[0]);
            if (have != want && UILabel::StripMarkup(have) != want) return Fail(c, "the text is \"" + have + "\"");
            continue;
        }
        if (v == "screenshot") {
            if (!m_Hooks.screenshot || !m_Hooks.screenshot(c.args[0])) return Fail(c, "the screenshot could not be written");
            continue;
        }
        if (v == "quit") return Status::Quit;
        if (v == "on-top") {
            // The rule takes effect from this command on and stays for the rest of the script. It
            // is checked at the start of each later Step, even while another command waits.
            m_OnTop.emplace_back(c.args[0], c.args[1]);
            continue;
        }
    }
    // Reached once the commands have run out and the queue is empty, as Step returns early while
    // input is pending. An empty script gets here on its first Step.
    return Status::Done;
}
