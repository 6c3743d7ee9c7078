// What Linux and the browser's emulated system share: '/' paths, words
// already in UTF-8, setenv.
#ifndef _WIN32
#include "lib/platform.h"

#include <cstdlib>
#include <filesystem>

std::vector<std::string> commandLineWords(int argc, char** argv, int skip) {
    std::vector<std::string> words;
    for (int i = skip; i < argc; ++i)
        words.emplace_back(argv[i]);
    return words;
}

char folderSeparator() {
    return '/';
}

bool makeFolders(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return std::filesystem::is_directory(path, ignored);
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}
#endif
