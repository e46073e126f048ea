// The command lines of the game and of the replay tool: the same rules and the
// same messages for both, and an output file that cannot be made refused
// before anything runs. The game never gets as far as a window here: it runs
// without a display, so a command line wrongly taken for a game ends in
// "cannot open a display", which no case expects.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string Path, Name, Version, FileOption;
};

const Program Game{HEKIRA_GAME, "hekiraplane", "HekiraPlane 1.0", "--record"};
const Program Tool{HEKIRA_REPLAY, "hekiraplane-replay", "hekiraplane-replay 1.0", "--trace"};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("command-line-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(Path("folder"), fs::perms::owner_all, ignored);
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // `text` with {P} the program's name, {F} its file option, {V} its version
    // line and {D} the test's folder.
    std::string Fill(std::string text, const Program& program) const {
        const std::pair<std::string, std::string> words[] = {{"{P}", program.Name},
                                                             {"{F}", program.FileOption},
                                                             {"{V}", program.Version},
                                                             {"{D}", dir_.string()}};
        for (const auto& [mark, word] : words) {
            for (size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, mark.size(), word);
            }
        }
        return text;
    }

    // Runs the program in the test's folder, without a display; returns its
    // exit status and keeps its stdout and stderr. `redirect` comes last;
    // `before` is put before the program.
    int Run(const Program& program, const std::string& args, const std::string& redirect = "",
            const std::string& before = "") {
        const std::string command = "cd " + dir_.string() +
                                    " && exec env -u DISPLAY -u WAYLAND_DISPLAY " + before + " " +
                                    program.Path + " " + args + " >" + Path("stdout") + " 2>" +
                                    Path("stderr") + " " + redirect;
        const int status = std::system(command.c_str());
        stdout_ = Read(Path("stdout"));
        stderr_ = Read(Path("stderr"));
        fs::remove(Path("stdout"));
        fs::remove(Path("stderr"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The files of the test's folder and of the folders in it.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            names.push_back(fs::relative(entry.path(), dir_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string stdout_;
    std::string stderr_;
};

TEST_F(CommandLine, BothProgramsReadItByTheSameRules) {
    struct Case {
        std::string args, redirect;
        int status;
        std::string out;  // what stdout begins with
        std::string err;  // the whole of stderr
    };
    const Case cases[] = {
        {"-h", "", 0, "usage: {P} ", ""},
        {"--help", "", 0, "usage: {P} ", ""},
        {"--version", "", 0,
         "{V}\nCopyright (c) 2026 The HekiraPlane authors\nMIT licence: see LICENSE\n", ""},
        {"--version --bogus", "", 0, "{V}\n", ""},  // nothing after it is read
        {"--help", ">/dev/full", 1, "", "{P}: --help: cannot write standard output\n"},
        {"--version", ">/dev/full", 1, "", "{P}: --version: cannot write standard output\n"},
        {"--bogus", "", 2, "", "{P}: unknown argument '--bogus' (see --help)\n"},
        {"-x", "", 2, "", "{P}: unknown argument '-x' (see --help)\n"},
        {"--help=1", "", 2, "", "{P}: '--help=1': --help takes no value\n"},
        {"{F}", "", 2, "", "{P}: {F}: missing FILE\n"},
        {"{F}=", "", 2, "", "{P}: {F}: an empty value\n"},
        {"{F} ''", "", 2, "", "{P}: {F}: an empty value\n"},
        {"{F} a {F} b", "", 2, "", "{P}: {F} b: {F} is given twice\n"},
        {"{F}=a {F}=b", "", 2, "", "{P}: {F} b: {F} is given twice\n"},
        {"{F}=a {F} b", "", 2, "", "{P}: {F} b: {F} is given twice\n"},
        {"{F}=a=b {F} c", "", 2, "", "{P}: {F} c: {F} is given twice\n"},
        {"{F} {D}/missing/x", "", 2, "",
         "{P}: {F} {D}/missing/x: cannot create a file in the folder {D}/missing: No such file or "
         "directory\n"},
        {"{F}={D}/missing/x", "", 2, "",
         "{P}: {F} {D}/missing/x: cannot create a file in the folder {D}/missing: No such file or "
         "directory\n"},
        {"{F} {D}", "", 2, "", "{P}: {F} {D}: cannot write the file: Is a directory\n"},
    };
    for (const Program& program : {Game, Tool}) {
        for (const Case& c : cases) {
            const std::string args = Fill(c.args, program);
            SCOPED_TRACE(program.Name + " " + args + " " + c.redirect);
            EXPECT_EQ(Run(program, args, c.redirect), c.status);
            EXPECT_EQ(stdout_.substr(0, Fill(c.out, program).size()), Fill(c.out, program));
            if (c.out.empty()) {
                EXPECT_EQ(stdout_, "");
            }
            EXPECT_EQ(stderr_, Fill(c.err, program));
            EXPECT_EQ(Files(), std::vector<std::string>{});  // no file named a, b, - or x
        }
    }
}

TEST_F(CommandLine, HelpNamesEveryOptionAndTheExitStatuses) {
    struct Case {
        const Program& program;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {Game, {"--record FILE|-", "--today", "HEKIRA_DATE", "-h, --help", "--version", "128+N"}},
        {Tool,
         {"--seed N", "--keys FILE|-", "--ticks N", "--trace FILE|-", "--course FILE|-",
          "--shot T:FILE.png", "-h, --help", "--version", "128+N"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.program, "--help"), 0) << stderr_;
        for (const std::string& word : c.told) {
            EXPECT_NE(stdout_.find(word), std::string::npos)
                << c.program.Name << " --help does not tell of " << word << ":\n"
                << stdout_;
        }
    }
}

TEST_F(CommandLine, ARecordThatCannotBeWrittenIsRefusedBeforeTheGame) {
    struct Case {
        std::string args, redirect, err;
    };
    const Case cases[] = {
        {"--record /dev/full", "",
         "hekiraplane: --record /dev/full: cannot write the file: No space left on device\n"},
        {"--record -", ">/dev/full",
         "hekiraplane: --record -: cannot write standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " " + c.redirect);
        EXPECT_EQ(Run(Game, c.args, c.redirect), 2);
        EXPECT_EQ(stderr_, c.err);
    }
}

TEST_F(CommandLine, AGameThatCannotStartLeavesTheRecordAsItWas) {
    std::ofstream(Path("old.keys")) << "# replay: --seed 1\n3 down space\n";
    struct Case {
        std::string name, told;
    };
    const Case cases[] = {
        {"old.keys",
         "hekiraplane: --record {D}/old.keys: not written, as the game did not start; "
         "{D}/old.keys is left as it was\n"},
        {"new.keys",
         "hekiraplane: --record {D}/new.keys: not written, as the game did not start\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(Game, "--record " + Path(c.name)), 1);
        // The first line is why the game could not start: no display here.
        const size_t second = stderr_.find('\n') + 1;
        EXPECT_EQ(stderr_.substr(0, 26), "hekiraplane: cannot open a") << stderr_;
        EXPECT_EQ(stderr_.substr(second), Fill(c.told, Game));
        EXPECT_EQ(Read(Path("old.keys")), "# replay: --seed 1\n3 down space\n");
        EXPECT_EQ(Files(), std::vector<std::string>{"old.keys"});
    }
}

// An output goes to its folder first: a folder that cannot be written is named
// as the cause, even when the file itself could be.
TEST_F(CommandLine, AFolderThatCannotBeWrittenIsNamed) {
    fs::create_directory(Path("folder"));
    std::ofstream(Path("folder/out")) << "old\n";
    fs::permissions(Path("folder/out"), fs::perms::all & ~fs::perms::owner_exec &
                                            ~fs::perms::group_exec & ~fs::perms::others_exec);
    // Permissions do not hold back root: the programs then run as nobody.
    std::string before;
    if (::geteuid() == 0) {
        before = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    } else {
        fs::permissions(Path("folder"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    for (const Program& program : {Game, Tool}) {
        SCOPED_TRACE(program.Name);
        EXPECT_EQ(Run(program, program.FileOption + " " + Path("folder/out"), "", before), 2);
        EXPECT_EQ(stderr_, Fill("{P}: {F} {D}/folder/out: cannot create a file in the folder "
                                "{D}/folder: Permission denied\n",
                                program));
        EXPECT_EQ(Read(Path("folder/out")), "old\n");
    }
}

}  // namespace

namespace {

// The record to watch is read before the game looks for a display: what is
// wrong with it is told with exit status 2, and a good one gets as far as
// the display, which there is none of here.
TEST_F(CommandLine, ARecordToWatchIsReadBeforeTheWindow) {
    std::ofstream(Path("good.keys")) << "# replay: --seed 3\n1 down space\n4 end\n";
    std::ofstream(Path("bad.keys")) << "# replay: --seed 3\n1 down space\n2 jump up\n";
    std::ofstream(Path("seedless.keys")) << "1 down space\n";
    const struct {
        std::string Args;
        int Status;
        std::string Err;  // what stderr begins with
    } cases[] = {
        {"--watch bad.keys", 2, "hekiraplane: --watch bad.keys line 3: expected 'T down KEY'"},
        {"--watch seedless.keys", 2,
         "hekiraplane: --watch seedless.keys: the record names no seed"},
        {"--watch missing.keys", 2, "hekiraplane: --watch missing.keys: cannot read the file"},
        {"--watch 'http://127.0.0.1:8080/#run=AYCAgIAQAA'", 2,
         "hekiraplane: --watch http://127.0.0.1:8080/#run=AYCAgIAQAA: the run link: its seed"},
        {"--watch good.keys --record new.keys", 2,
         "hekiraplane: --watch plays a record back and makes none"},
        {"--watch good.keys", 1, "hekiraplane: cannot open a display"},
        {"--watch - <good.keys", 1, "hekiraplane: cannot open a display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        EXPECT_EQ(Run(Game, c.Args), c.Status);
        EXPECT_EQ(stderr_.substr(0, c.Err.size()), c.Err) << stderr_;
    }
    EXPECT_FALSE(fs::exists(Path("new.keys")));
}

}  // namespace

namespace {

// --today takes its day from HEKIRA_DATE (else the UTC date), tells the seed
// before the window, and goes with a record but not with a playback.
TEST_F(CommandLine, TodaysCourseIsReadAndToldBeforeTheWindow) {
    const struct {
        std::string Before, Args;
        int Status;
        std::string Err;  // what stderr begins with
    } cases[] = {
        {"HEKIRA_DATE=2027-01-04", "--today", 1,
         "hekiraplane: today's course, 2027-01-04: seed 4057124516\n"
         "hekiraplane: cannot open a display"},
        {"HEKIRA_DATE=2028-02-29", "--record new.keys --today", 1,
         "hekiraplane: today's course, 2028-02-29: seed "},
        {"HEKIRA_DATE=2027-02-29", "--today", 2,
         "hekiraplane: HEKIRA_DATE '2027-02-29' is not a date YYYY-MM-DD\n"},
        {"HEKIRA_DATE=yesterday", "--today --record new.keys", 2,
         "hekiraplane: HEKIRA_DATE 'yesterday' is not a date YYYY-MM-DD\n"},
        {"", "--today=1", 2, "hekiraplane: '--today=1': --today takes no value\n"},
        {"", "--today --today", 2, "hekiraplane: --today is given twice\n"},
        {"", "--today --watch x.keys", 2,
         "hekiraplane: --watch plays a record back on its own seed: --today does not go with "
         "it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before + " " + c.Args);
        EXPECT_EQ(Run(Game, c.Args, "", c.Before), c.Status);
        EXPECT_EQ(stderr_.substr(0, c.Err.size()), c.Err) << stderr_;
        EXPECT_EQ(stdout_, "");
        // The game never started: no record.
        EXPECT_EQ(Files(), std::vector<std::string>{});
    }
    // Without HEKIRA_DATE, the UTC date now.
    EXPECT_EQ(Run(Game, "--today", "", "-u HEKIRA_DATE"), 1);
    EXPECT_TRUE(std::regex_search(
        stderr_,
        std::regex("^hekiraplane: today's course, [0-9]{4}-[0-9]{2}-[0-9]{2}: seed [0-9]+\n")))
        << stderr_;
}

}  // namespace
