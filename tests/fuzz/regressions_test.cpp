// Every input that once made a reader fail (kept under fuzz/regressions/,
// one folder per target) is fed again to its target in the ordinary build:
// it must come back without a crash and without an escaping exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(ZD_SOURCE_DIR) / "fuzz" / "regressions";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void feed(zdfuzz::Target target, const std::string& bytes) {
    target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzRegressions, EveryKeptInputRunsCleanOnItsTarget) {
    const auto& targets = zdfuzz::targets();
    ASSERT_TRUE(fs::is_directory(kRegressions));
    size_t inputs = 0;
    for (const auto& folder : fs::directory_iterator(kRegressions)) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        auto it = targets.find(name);
        ASSERT_NE(it, targets.end()) << "no target named " << name;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(name + "/" + file.path().filename().string());
            EXPECT_NO_THROW(feed(it->second, slurp(file.path())));
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0u);
}

// The inputs every reader must take without fuss: nothing, one byte, a
// run of zeros, a run of 0xFF.
TEST(FuzzRegressions, EveryTargetTakesTrivialInputs) {
    for (const auto& [name, target] : zdfuzz::targets()) {
        SCOPED_TRACE(name);
        for (const std::string& bytes :
             {std::string(), std::string(1, 'x'), std::string(600, '\0'), std::string(600, '\xFF')})
            EXPECT_NO_THROW(feed(target, bytes));
    }
    EXPECT_GE(zdfuzz::targets().size(), 18u);
}

}  // namespace
