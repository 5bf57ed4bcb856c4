#include "demogen/recipe.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::string Recipe::Text(const std::string& key, const std::string& fallback) const {
  auto it = keys.find(key);
  return it == keys.end() ? fallback : it->second;
}

double Recipe::Number(const std::string& key, double fallback) const {
  auto it = keys.find(key);
  return it == keys.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

std::vector<std::string> Recipe::Fields(const std::string& key) const {
  std::istringstream in(Text(key));
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

bool ReadRecipes(const std::string& file, std::vector<Recipe>* out, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = file + ":" + std::to_string(number);
    if (line.front() == '[' && line.back() == ']') {
      std::istringstream head(line.substr(1, line.size() - 2));
      Recipe r;
      head >> r.kind >> r.path;
      if (r.path.empty()) {
        *error = where + ": a section needs a kind and a path";
        return false;
      }
      r.source = where;
      out->push_back(r);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || out->empty()) {
      *error = where + ": expected [kind path] or key = value";
      return false;
    }
    out->back().keys[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return true;
}
