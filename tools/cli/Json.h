#pragma once
// A small JSON writer for the tool's --json output.

#include <string>
#include <string_view>

namespace ws::cli {

std::string JsonString(std::string_view text);

class JsonWriter {
 public:
  void BeginObject(std::string_view key = {});
  void EndObject();
  void BeginArray(std::string_view key = {});
  void EndArray();
  void String(std::string_view key, std::string_view value);
  void Number(std::string_view key, long long value);
  void Decimal(std::string_view key, double value);  // finite; the shortest text that reads back the same
  void Bool(std::string_view key, bool value);
  const std::string& Text() const { return out_; }

 private:
  void Key(std::string_view key);
  std::string out_;
  bool first_ = true;
  int depth_ = 0;
};

}  // namespace ws::cli
