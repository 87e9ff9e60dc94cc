// Shared libraries: Windows names, built-ins before the disk and missing libraries.
#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a Windows library name becomes a shared library name and where a library is searched
// for. A built-in library is a look-up function registered under a name; it is found in any letter
// case and answers before the disk. Registrations can outlast a test, so the tests use different
// names.
struct NameCase {
    const char* windowsName;
    const char* hostName;
};

class LibraryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LibraryNameTest, MapsWindowsNamesToOurSharedLibraries) {
    EXPECT_EQ(plat::library::hostLibraryName(GetParam().windowsName), GetParam().hostName);
}

// Folder and extension are removed, the rest is put in lower case and set between lib and .so;
// plugins/Extra shows that the extension may be absent.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryNameTest,
                         ::testing::Values(NameCase{"vyxgl.dll", "libvyxgl.so"},
                                           NameCase{"VYXDX8TL.DLL", "libvyxdx8tl.so"},
                                           NameCase{".\\bin\\VyxNull.dll", "libvyxnull.so"},
                                           NameCase{"plugins/Extra", "libextra.so"}));

int gAnswer = 42;

// Null is the answer for an unknown symbol, and symbol() must pass it on unchanged.
void* lookupBuiltin(const char* name) {
    return std::strcmp(name, "answer") == 0 ? &gAnswer : nullptr;
}

TEST(Library, BuiltinsAnswerBeforeTheDisk) {
    plat::library::registerBuiltin("Builtin.dll", lookupBuiltin);
    const plat::library::Handle library = plat::library::open("builtin.DLL");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(plat::library::symbol(library, "answer"), &gAnswer);
    EXPECT_EQ(plat::library::symbol(library, "missing"), nullptr);
    plat::library::close(library);
}

TEST(Library, MissingLibraryIsNull) {
    EXPECT_EQ(plat::library::open("no_such_backend.dll"), nullptr);
    EXPECT_EQ(plat::library::symbol(nullptr, "x"), nullptr);
    // Closing null must do nothing, so callers can close the result of a failed open.
    plat::library::close(nullptr);
}


TEST(Library, BuiltinsCanBeWithdrawn) {
    plat::library::registerBuiltin("Withdrawn.dll", lookupBuiltin);
    const plat::library::Handle library = plat::library::openBuiltin("withdrawn.dll");
    EXPECT_NE(library, nullptr);
    plat::library::close(library);
    plat::library::unregisterBuiltin("WITHDRAWN.DLL");
    EXPECT_EQ(plat::library::openBuiltin("withdrawn.dll"), nullptr);
    // open would go on to the disk after the built-ins, so this also shows that no file stands in
    // for the withdrawn name.
    EXPECT_EQ(plat::library::open("withdrawn.dll"), nullptr);
}

TEST(Library, FilesLoadOnlyByAbsolutePath) {
    // The system loader finds this name on its own search path on common Linux systems, so null
    // shows that the name was refused before loading.
    EXPECT_EQ(plat::library::openFile("libc.so.6"), nullptr) << "a bare name would be searched for";
    EXPECT_EQ(plat::library::openFile(""), nullptr);
    EXPECT_EQ(plat::library::openFile("/no/such/libvyxgl.so"), nullptr);
}

}  // namespace
