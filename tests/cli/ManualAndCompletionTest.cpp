// The manual pages against the programs themselves: every command, option
// and key zrctl knows is documented (the bash completion is typed into a
// real bash by completion_test.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ParamKeys.h"
#include "ParamTable.h"
#include "Subprocess.h"

namespace {

using clitest::RunResult;

// Reads the whole file, relative to the source tree, into one string; a file that cannot be opened
// gives an empty string, which the callers' checks for an empty page catch.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ZR_SOURCE_DIR) + "/" + relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns what the program prints to stdout for --help, and records a failure without stopping the
// test if it does not exit with 0.
std::string Help(const std::string& program) {
    RunResult r = clitest::Run(program, {"--help"});
    EXPECT_EQ(r.exitCode, 0) << program;
    return r.out;
}

// The long options ("--name") and the sub-commands a CLI11 help text lists.
std::vector<std::string> OptionsAndCommands(const std::string& help) {
    std::vector<std::string> words;
    // Matches every long option anywhere in the text, descriptions included, so "--port" and
    // "--no-color" are both taken; repeats stay in the list and are simply checked again.
    std::regex option(R"(--[a-z][a-zA-Z-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
        words.push_back(it->str());
    auto subcommands = help.find("Subcommands:\n");
    if (subcommands != std::string::npos) {
        std::istringstream lines(help.substr(subcommands));
        std::string line;
        // Skips the "Subcommands:" line itself; the loop then stops at the first line that does
        // not start with two spaces.
        std::getline(lines, line);
        // A line such as "  verify   Compares ..." gives "verify": the name runs from column 2 up
        // to the next space.
        while (std::getline(lines, line) && line.rfind("  ", 0) == 0)
            if (line[2] != ' ') // not a description's second line
                words.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return words;
}

TEST(Manuals, EveryOptionAndCommandIsDocumented) {
    struct Case {
        std::string program;
        std::string page;
    } cases[] = {
        {ZRCTL_PATH, "docs/man/zrctl.1.scd"},
        {ZRSIM_PATH, "docs/man/zrsim.1.scd"},
    };
    for (const Case& c : cases) {
        std::string page = ReadSource(c.page);
        ASSERT_FALSE(page.empty()) << c.page;
        std::vector<std::string> words = OptionsAndCommands(Help(c.program));
        // An empty or unparsed help text would leave the loop below with nothing to check, so at
        // least eleven words are required.
        EXPECT_GT(words.size(), 10u) << c.program;
        // In bold: "*verify*", "*-p, --port*", "*--sim*".
        for (const std::string& word : words) {
            // A lone name is bold as "*verify*"; a long option that follows its short one only
            // ends the bold run, as in "*-p, --port*".
            bool documented = page.find("*" + word + "*") != std::string::npos ||
                              page.find(", " + word + "*") != std::string::npos;
            EXPECT_TRUE(documented) << c.page << " lacks " << word;
        }
    }
}

TEST(Manuals, ZrctlsPageHasEveryKeyMeaningExitStatusAndVariable) {
    std::string page = ReadSource("docs/man/zrctl.1.scd");
    for (int i = 0; i < PARAM_COUNT; ++i) {
        std::string key = zrctl::ParamKey(i);
        // The info keys in this index range share one table line in the page, so that line is
        // searched for instead of each key.
        if (i >= PI_INFO_FIRST && i <= PI_INFO_LAST)
            key = "info_00 to info_21"; // one line for the range
        // A key counts as documented only as a table cell, that is a "|" followed by two spaces
        // and then the key.
        EXPECT_NE(page.find("|  " + key), std::string::npos) << key;
        std::string meaning;
        // Values 0 and 1 labelled "A" and "B" give "0 A, 1 B". A key with no labels gives an empty
        // string, which find always locates, so only labelled keys are really checked.
        for (const zr::ValueLabel& label : zr::DescriptorOf(i).labels)
            meaning += (meaning.empty() ? "" : ", ") + std::to_string(label.value) + " " +
                       std::string(label.label);
        EXPECT_NE(page.find(meaning), std::string::npos) << key << ": " << meaning;
    }
    // The exit statuses 0 to 4 and the two environment variables must be in bold, and the page
    // must have an examples section.
    for (const char* word :
         {"*0*", "*1*", "*2*", "*3*", "*4*", "*ZRCTL_PORT*", "*ZRCTL_BAUD*", "# EXAMPLES"})
        EXPECT_NE(page.find(word), std::string::npos) << word;
}

} // namespace
