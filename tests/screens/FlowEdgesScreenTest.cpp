// The flow table taken edge by edge: scripted runs from the start of the
// program, each with the trail of states it must pass, and a check that these
// trails together take every edge the table lists.
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "ScreenTestSupport.h"
#include "files/FileChangeWatch.h"
#include "files/StatusFile.h"

namespace leavemsg::testing {
namespace {

using enum State;

// A message typed into the form: the sender, one line, six empty lines.
void typeMessage(ScriptedTerminal& terminal) {
    for (const std::string text : {"Visitor", "hello", "", "", "", "", "", ""}) {
        terminal.type(text);
        terminal.pushKey("\r");
    }
}

// The owner's four panel texts at the status entry.
void typeStatus(ScriptedTerminal& terminal) {
    for (const std::string text : {"Bo", "Hall", "4pm", "ext 7"}) {
        terminal.type(text);
        terminal.pushKey("\r");
    }
}

void logIn(ScriptedTerminal& terminal) {
    terminal.pushKey("M");
    terminal.type("secret");
    terminal.pushKey("\r");
}

// The way in, up to the idle loop's first key: the splash, then the panel typed.
const std::vector<State> ToIdle = {StartupScreen, RestartPointAtStart, DrawIdleFrame, DrawIdlePanel, StatusEntry,
                                   IdleLoop};
// From the idle loop's M to the private menu's key loop.
const std::vector<State> ToMenu = {PasswordPrompt, DrawMenuWhole, DrawMenuCount, DrawMenuLine, PrivateMenuKeys};

std::vector<State> joined(std::initializer_list<std::vector<State>> parts) {
    std::vector<State> trail;
    for (const std::vector<State>& part : parts) trail.insert(trail.end(), part.begin(), part.end());
    return trail;
}

struct FlowRun {
    const char* name;
    bool splash;  // USR.SCR there
    std::function<void(ScriptedTerminal&)> script;
    std::vector<State> trail;  // every state entered, from StartupScreen
    friend void PrintTo(const FlowRun& run, std::ostream* out) { *out << run.name; }
};

const std::vector<FlowRun> FlowRuns = {
    {"no splash image", false, [](ScriptedTerminal& t) { t.pushKey("\r"); },
     {StartupScreen, MissingImageScreen, ExitSequence, Ended}},
    {"a visitor leaves two messages and cancels two", true,
     [](ScriptedTerminal& t) {
         typeStatus(t);
         t.pushKey("L");
         typeMessage(t);
         t.pushKey("Y");
         t.pushKey("L");
         t.pushKey(Backspace);  // in the empty first field: the form is cancelled
         t.pushKey("L");
         typeMessage(t);
         t.pushKey("N");
         t.pushKey("L");
         typeMessage(t);
         t.pushKey("Y");
         t.pushKey("L");
     },
     joined({ToIdle,
             {MessageEntry, EntryConfirm, PostMessageIdle, MessageEntry, DrawIdlePanel, IdleLoop, MessageEntry,
              EntryConfirm, DrawIdlePanel, IdleLoop, MessageEntry, EntryConfirm, PostMessageIdle, MessageEntry}})},
    {"a wrong password, then the right one", true,
     [](ScriptedTerminal& t) {
         typeStatus(t);
         t.pushKey("L");
         typeMessage(t);
         t.pushKey("Y");
         t.pushKey("M");
         t.type("guess");
         t.pushKey("\r");
         t.pushIdlePolls(1);  // the refusal's wait ends
         t.pushKey("\r");
         t.pushKey("m");
         t.type("secret");
         t.pushKey("\r");
     },
     joined({ToIdle, {MessageEntry, EntryConfirm, PostMessageIdle, PasswordPrompt, PostMessageIdle}, ToMenu})},
    {"every menu command but quit", true,
     [](ScriptedTerminal& t) {
         typeStatus(t);
         t.pushKey("L");
         typeMessage(t);
         t.pushKey("Y");
         t.pushKey("M");
         t.type("secret");
         t.pushKey("\r");
         t.pushKeys({"R", "\r", "\r"});       // the one message, then "No More Messages"
         t.pushKey("P");                      // the print prompt's pause
         t.pushKeys({"C", "\r"});             // Enter alone keeps the password
         t.pushKeys({"D", "N"});              // nothing deleted
         t.pushKeys({"D", "Y"});              // the message deleted
         t.pushKeys({"D", "Y", "\r"});        // nothing left to delete
         t.pushKey("S");                      // start over: the panel is asked for again
     },
     joined({ToIdle, {MessageEntry, EntryConfirm, PostMessageIdle}, ToMenu,
             {MessageReader, DrawMenuLine, PrivateMenuKeys, PrintPrompt, DrawMenuLine, PrivateMenuKeys, ChangePassword,
              DrawMenuLine, PrivateMenuKeys, DeleteConfirm, DrawMenuCount, DrawMenuLine, PrivateMenuKeys, DeleteConfirm,
              DrawMenuCount, DrawMenuLine, PrivateMenuKeys, DeleteConfirm, DrawMenuLine, PrivateMenuKeys, RestartPoint,
              DrawIdleFrame, DrawIdlePanel, StatusEntry}})},
    {"quit, at the second asking", true,
     [](ScriptedTerminal& t) {
         typeStatus(t);
         logIn(t);
         t.pushKeys({"Q", "N", "Q", "Y"});
     },
     joined({ToIdle, ToMenu,
             {QuitConfirm, DrawMenuWhole, DrawMenuCount, DrawMenuLine, PrivateMenuKeys, QuitConfirm, ExitSequence,
              Ended}})},
    {"a status set with the owner's tool while the panel is typed", true,
     [](ScriptedTerminal& t) {
         t.type("Bo");
         t.pushAction([] {
             StatusFile::store("STATUS.TXT", PresetStatus{"Ann", "Lab 2", "Monday", "ext 42", "2001-03-05 08:30:00"});
         });
         t.pushIdlePolls(1);  // the wake of the watch
         t.pushKey("L");
     },
     {StartupScreen, RestartPointAtStart, DrawIdleFrame, DrawIdlePanel, StatusEntry, DrawIdlePanel, IdleLoop,
      MessageEntry}},
};

class FlowEdges : public ScreenTest, public ::testing::WithParamInterface<FlowRun> {
protected:
    // Watching the scratch folder, as the program watches its own.
    FileChangeWatch watch{".", "STATUS.TXT"};

    // The states entered from StartupScreen until the program ends or the script runs out.
    std::vector<State> trailOfRun() {
        std::vector<State> trail{StartupScreen};
        State state = StartupScreen;
        try {
            while (state != Ended) {
                state = leavemsg::runState(session, state);
                trail.push_back(state);
            }
        } catch (const ScriptExhausted&) {
        }
        return trail;
    }
};

TEST_P(FlowEdges, TheRunPassesItsTrail) {
    session.statusWatch = &watch;
    folder.write("PW.TXT", "\"secret\"\r\n");
    if (GetParam().splash) folder.write("USR.SCR", wholeScreenImage('S', '\x71', 'X'));
    GetParam().script(terminal);
    EXPECT_EQ(trailOfRun(), GetParam().trail);
}

INSTANTIATE_TEST_SUITE_P(Runs, FlowEdges, ::testing::ValuesIn(FlowRuns), CaseName{});

TEST(FlowTable, TheRunsTakeEveryEdgeOfTheTable) {
    std::set<std::pair<State, State>> taken;
    for (const FlowRun& run : FlowRuns) {
        for (std::size_t i = 1; i < run.trail.size(); ++i) taken.insert({run.trail[i - 1], run.trail[i]});
    }
    for (std::size_t i = 0; i < ScreenStateCount; ++i) {
        const StateRow& row = stateRow(static_cast<State>(i));
        for (const Edge& edge : row.edges) {
            EXPECT_TRUE(taken.contains({row.state, edge.to}))
                << row.name << " to " << ::testing::PrintToString(edge.to) << " (" << edge.when << ") is in no run";
        }
    }
}

}  // namespace
}  // namespace leavemsg::testing
