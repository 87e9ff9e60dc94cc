#pragma once
#include <memory>
#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& relative) const { return mPath + "/" + relative; }

    // Writes a file (creating its folders); returns its host path.
    std::string write(const std::string& relative, const std::string& contents) const;

private:
    std::string mPath;
    bool mInChild = false;  // a death-test child's folder lies in its parent's
    bool mHadPrevious = false;
    std::string mPrevious;  // the folder children used before this one
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// A text file's contents without its carriage returns; empty when it cannot be read.
std::string readTextLines(const std::string& path);
// The lines of the text holding any of the parts, in order.
std::vector<std::string> linesHolding(const std::string& text, const std::vector<std::string>& parts);

// Makes a folder current for the life of the object.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path);
    ~ScopedCurrentDir();

private:
    std::string mPrevious;
};

// A fresh folder made current for the life of the object, for a test that expects the program
// to stop: the error log a fatal error appends to lands there, not in the tests' working folder.
// A death-test child that runs the test again from its start works in its parent's folder
// rather than making one it could never remove.
class DeathTestFolder {
public:
    DeathTestFolder();
    ~DeathTestFolder();
    DeathTestFolder(const DeathTestFolder&) = delete;
    DeathTestFolder& operator=(const DeathTestFolder&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::unique_ptr<TestFolder> mOwned;  // null in a child working in its parent's folder
    std::string mPath;
    std::unique_ptr<ScopedCurrentDir> mCurrent;
};

// A finished run of a program.
struct ProgramRun {
    int exitCode = -1;
    std::string output;  // what it wrote to its standard output and error streams
};

// Runs a program with extra environment entries ("NAME=value"), from a working folder, and
// waits for it.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                      const std::string& workingDir);
