// For the replay tests: the kept inputs of one fuzz target, read as bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The regular files in dir, in name order; none when dir does not exist.
inline std::vector<std::filesystem::path> FuzzInputsIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string FuzzReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a fuzz entry over every kept input in dir, naming the file in the trace
// of any failure; the number of inputs run.
template <class Entry>
size_t FuzzReplayAll(const std::filesystem::path& dir, Entry entry) {
  const auto files = FuzzInputsIn(dir);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = FuzzReadBytes(file);
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return files.size();
}
