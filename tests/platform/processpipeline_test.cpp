/*
 * Runs pairs of real programs joined by a pipe and checks the exit statuses and the collected
 * output in PipelineResult. The last test covers the search along PATH, which PathScope changes
 * for its duration.
 */
#include "platform/processpipeline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// Sets PATH for one test and puts the old value back.
class PathScope {
  public:
    explicit PathScope(const std::string& path)
        : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathScope() { setenv("PATH", old_.c_str(), 1); }

  private:
    // A copy, because setenv may invalidate the text that getenv pointed to.
    std::string old_;
};

TEST(RunPipeline, FirstOutputFeedsTheSecondAndEverythingIsCollected) {
    PipelineResult result = RunPipeline({"sh", "-c", "echo to the pipe; echo first error >&2"},
                                        {"sh", "-c", "tr a-z A-Z; echo second error >&2; exit 4"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(0, result.firstStatus);
    EXPECT_EQ(4, result.secondStatus);
    // Searched for piece by piece, as the order in which the two programs' texts arrive is not
    // fixed. "first error" staying in lower case shows that it went past tr and not through the
    // pipe.
    EXPECT_NE(std::string::npos, result.output.find("TO THE PIPE\n"));
    EXPECT_NE(std::string::npos, result.output.find("first error\n"));
    EXPECT_NE(std::string::npos, result.output.find("second error\n"));
}

TEST(RunPipeline, ArgumentsReachTheProgramUnsplit) {
    // A shell would split, expand or unquote these arguments. printf repeats its format for each
    // one, so a "|" marks where each ended.
    PipelineResult result = RunPipeline({"printf", "%s|", "a b", "$HOME;ls", "'q'"}, {"cat"});
    EXPECT_EQ("a b|$HOME;ls|'q'|", result.output);
}

TEST(RunPipeline, ProgramsInTheWorkingFolderAreNeverRun) {
    const std::string name = "rh-program-in-working-folder";
    ASSERT_TRUE(testenv::WriteFile(name, "#!/bin/sh\necho ran\n"));
    ::chmod(name.c_str(), 0700);
    std::string bin = testenv::Root() + "/pathbin";
    ::mkdir(bin.c_str(), 0700);
    std::string onPath = bin + "/cat";
    // Names /bin/cat in full, since a bare cat could find this script again through PATH.
    ASSERT_TRUE(testenv::WriteFile(onPath, "#!/bin/sh\nexec /bin/cat\n"));
    ::chmod(onPath.c_str(), 0700);

    // The ".", the empty entry between the colons and "pathbin" all depend on the working folder;
    // only the absolute entry may supply a program.
    PathScope path(".::pathbin:" + bin);
    EXPECT_EQ("", FindProgramOnPath(name));
    EXPECT_EQ(onPath, FindProgramOnPath("cat"));
    PipelineResult result = RunPipeline({name}, {"cat"});
    EXPECT_FALSE(result.started);
    EXPECT_NE(std::string::npos, result.output.find("not found on PATH: " + name));
    EXPECT_EQ(std::string::npos, result.output.find("ran"));
}

}  // namespace
