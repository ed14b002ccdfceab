// Text and text-list types of the host object store.
//
// CzuString is an owned 8-bit text; CStrList an ordered list of such texts.
// Neither has a length limit: the system's fixed-size buffers are filled from
// them with CopyText (text_buffer.h), which never writes past a buffer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CzuString {
 public:
  CzuString() = default;
  CzuString(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit by design
  CzuString(std::string text) : text_(std::move(text)) {}   // NOLINT

  const char* Text() const { return text_.c_str(); }
  operator const char*() const { return text_.c_str(); }  // NOLINT
  const std::string& str() const { return text_; }
  std::size_t GetLength() const { return text_.size(); }

  CzuString& operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
  }
  CzuString operator+(const char* tail) const { return CzuString(text_ + (tail ? tail : "")); }
  CzuString& operator+=(const char* tail) {
    text_ += tail ? tail : "";
    return *this;
  }

  void MakeUpper();
  // True for the empty text.
  bool IsEmpty() const { return text_.empty(); }
  // True when the text is empty or holds only blanks, tabs and line ends.
  bool IsBlank() const;
  // True when the whole text (blanks around it allowed) is one decimal number.
  bool IsNumeric() const;
  // Up to count characters from first (count < 0: to the end).
  CzuString Mid(std::size_t first, long count = -1) const;
  // 0 when equal, <0 or >0 as strcmp.
  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;

 private:
  std::string text_;
};

class CStrList {
 public:
  CStrList() = default;
  CStrList(std::vector<std::string> items) : items_(std::move(items)) {}  // NOLINT

  void Append(const char* text) { items_.emplace_back(text ? text : ""); }
  void Append(std::string text) { items_.push_back(std::move(text)); }
  // The text at index, or the empty text past the end.
  const char* GetTextAt(std::size_t index) const;
  // Replaces the text at index; 0 when index is past the end.
  int SetAt(std::size_t index, const char* text);
  int GetLength() const { return static_cast<int>(items_.size()); }
  void RemoveAll() { items_.clear(); }

  const std::vector<std::string>& items() const { return items_; }
  std::vector<std::string>& items() { return items_; }
  bool operator==(const CStrList&) const = default;

 private:
  std::vector<std::string> items_;
};
