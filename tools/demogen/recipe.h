// The generator's recipes: text files of sections
//
//   # a comment
//   [kind out\path.bmp]
//   key = value
//
// One section is one output file; the kind picks the painter or synthesiser
// and the keys are its parameters. Values are UTF-8 (labels in Japanese).
#pragma once

#include <map>
#include <string>
#include <vector>

struct Recipe {
  std::string kind;
  std::string path;  // with backslashes, as the game names the file
  std::string source;  // "file:line" of the section, for messages
  std::map<std::string, std::string> keys;

  std::string Text(const std::string& key, const std::string& fallback = "") const;
  double Number(const std::string& key, double fallback = 0) const;
  // Whitespace-separated fields of a value.
  std::vector<std::string> Fields(const std::string& key) const;
};

// Appends the sections of one file; false (with a message) on a malformed line.
bool ReadRecipes(const std::string& file, std::vector<Recipe>* out, std::string* error);
