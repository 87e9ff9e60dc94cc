#pragma once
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
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Makes a folder current for the life of the object.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path);
    ~ScopedCurrentDir();

private:
    std::string mPrevious;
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
