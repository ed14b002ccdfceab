// Interchange files: a project's stores, and an object database (such as the
// relocation database), as plain JSON.
//
// Imports build the new store beside the old one and swap it in only when the
// whole file was read: a bad file leaves the existing store exactly as it was.
// Errors name the source and the place in the file.
#pragma once

#include <string>

namespace zu {

struct InterchangeResult {
  bool ok = true;
  std::string error;  // "<source>: <place>: <what is wrong>" when !ok
};

// Creates (replacing) the project stores in dir (made when missing) from the
// project interchange text; source names the file in messages.
InterchangeResult ImportProject(const std::string& dir, const std::string& json_text,
                                const std::string& source);
// Writes the project stores of dir as a project interchange text.
InterchangeResult ExportProject(const std::string& dir, std::string& json_text);

// Creates (replacing) the object database file store_path from a relocation
// database interchange text.
InterchangeResult ImportObjectDatabase(const std::string& store_path, const std::string& json_text,
                                       const std::string& source);
InterchangeResult ExportObjectDatabase(const std::string& store_path, std::string& json_text);

}  // namespace zu
