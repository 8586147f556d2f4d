// A library opened at run time: the loader's reason when it cannot be
// opened or lacks a function, and a table loaded once for every thread.
#include "loader/sharedlibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ulvora {
namespace {

constexpr const char* kMissing = "libulvora-missing.so.1";
constexpr const char* kMath = "libm.so.6";  // in every C++ program's process already

// Runs load and returns the LibraryError message, or (no failure) when nothing was thrown, so a
// missing error shows up in the comparisons.
std::string failure(const std::function<void()>& load) {
    try {
        load();
    } catch (const LibraryError& error) {
        return error.what();
    }
    return "(no failure)";
}

TEST(SharedLibrary, AMissingLibraryOrFunctionFailsWithTheLoadersReason) {
    const std::string missing = failure([] { SharedLibrary library(kMissing); });
    // rfind at position 0 checks that the message starts with this text; the loader's own reason
    // follows inside the parentheses.
    EXPECT_EQ(missing.rfind(std::string("cannot open ") + kMissing + " (", 0), 0u) << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;

    const SharedLibrary math(kMath);
    double (*cosine)(double) = nullptr;
    // find stores the resolved address in the pointer passed to it, with that pointer's type.
    math.find(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    const std::string lacking = failure([&math] {
        void (*absent)() = nullptr;
        math.find(absent, "ulvora_no_such_function");
    });
    EXPECT_NE(lacking.find("libm.so.6 has no function ulvora_no_such_function ("),
              std::string::npos)
        << lacking;
    EXPECT_NE(lacking.find("undefined symbol"), std::string::npos) << lacking;
}

std::atomic<int> mathTablesMade{0};

// Opens the library and resolves cos, counting each finished construction so the test can tell how
// many tables were built; when opening throws, the count is not raised.
struct MathApi {
    explicit MathApi(const std::string& soname) : library(soname) {
        library.find(cosine, "cos");
        ++mathTablesMade;
    }
    SharedLibrary library;
    double (*cosine)(double) = nullptr;
};

TEST(SharedLibrary, ATableIsLoadedOnceForEveryThreadAndAFailureIsTriedAgain) {
    std::vector<const MathApi*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& table : seen)
        threads.emplace_back([&table] { table = &loadedlibrary<MathApi>(kMath); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mathTablesMade.load(), 1);
    for (const MathApi* table : seen) EXPECT_EQ(table, seen.front());
    EXPECT_EQ(seen.front()->cosine(0.0), 1.0);

    // A failed load is not kept as the table: each call tries again and throws the same message,
    // and the earlier kMath table is still returned afterward.
    const auto load = [] { loadedlibrary<MathApi>(kMissing); };
    const std::string first = failure(load);
    EXPECT_EQ(first.rfind(std::string("cannot open ") + kMissing, 0), 0u) << first;
    EXPECT_EQ(failure(load), first);
    EXPECT_EQ(mathTablesMade.load(), 1);
    EXPECT_EQ(&loadedlibrary<MathApi>(kMath), seen.front());
}

}  // namespace
}  // namespace ulvora
