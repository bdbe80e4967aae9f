// A small JSON reader for what kxauto prints: enough to walk the window tree in tests.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kxtest {

// Parses JSON text into a tree of nodes that tests index by field name. JsonReader walks the
// string once by recursive descent: value() looks at the next character, calls itself for members
// and elements, and leaves the shared position i_ just past what it consumed. findClass then
// searches the finished tree and hands back pointers into it, so the tree has to outlive them.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // A missing key, or a node that is not an object, yields one shared Null node. Chains such as
  // node["rect"]["left"].asInt() therefore give 0 instead of failing.
  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
  }
  int asInt() const { return int(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}
  bool read(Json& out) {
    bool ok = value(out);
    space();
    // Text left after the first value, as in "{} x", makes the read fail.
    return ok && i_ == s_.size();
  }

 private:
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  bool literal(const char* word) {
    std::string w(word);
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  bool string(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    for (++i_; i_ < s_.size(); ++i_) {
      char c = s_[i_];
      if (c == '"') return ++i_, true;
      if (c == '\\' && ++i_ < s_.size()) {
        char e = s_[i_];
        if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == 'r') out += '\r';
        else if (e == 'u' && i_ + 4 < s_.size()) {
          out += char(std::strtol(s_.substr(i_ + 1, 4).c_str(), nullptr, 16));
          i_ += 4;
        } else out += e;
      } else {
        out += c;
      }
    }
    return false;
  }
  bool value(Json& v) {
    space();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') {
      v.kind = Json::Object;
      ++i_;
      space();
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      for (;;) {
        space();
        std::string key;
        if (!string(key)) return false;
        space();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        if (!value(v.fields[key])) return false;
        space();
        // After a comma the loop demands another key, so a trailing comma is rejected.
        if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
        return i_ < s_.size() && s_[i_++] == '}';
      }
    }
    if (c == '[') {
      v.kind = Json::Array;
      ++i_;
      space();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      for (;;) {
        v.items.emplace_back();
        // Recursion adds only to the new element's own children, so the reference to the back of
        // this vector stays valid.
        if (!value(v.items.back())) return false;
        space();
        if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
        return i_ < s_.size() && s_[i_++] == ']';
      }
    }
    if (c == '"') return v.kind = Json::String, string(v.text);
    if (literal("true")) return v.kind = Json::Bool, v.boolean = true, true;
    if (literal("false")) return v.kind = Json::Bool, true;
    if (literal("null")) return true;
    char* end = nullptr;
    v.number = std::strtod(s_.c_str() + i_, &end);
    // strtod leaves end at its start when it finds no number. For "12," it stops at the comma,
    // where the caller goes on.
    if (end == s_.c_str() + i_) return false;
    v.kind = Json::Number;
    i_ = size_t(end - s_.c_str());
    return true;
  }
  // Held by reference, so the string must outlive the reader.
  const std::string& s_;
  size_t i_ = 0;
};

// The first node of a window tree with this class (depth first), or null.
inline const Json* findClass(const Json& nodes, const std::string& cls) {
  for (const Json& n : nodes.items) {
    if (n["class"].text == cls) return &n;
    if (const Json* c = findClass(n["children"], cls)) return c;
  }
  return nullptr;
}

}  // namespace kxtest
