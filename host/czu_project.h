// The host project and the host's project directory services.
//
// A project is a directory holding its standard-basis store "STD" (records, item
// sets, streams, areas, objects) and its flat file "INDEXING.DAT". The tool that
// plays the host names the current project (zu::SetCurrentProject); a project
// name resolves to the directory of the project that carries that name.
#pragma once

#include <string>

#include "host/czu_string.h"

class CzuBaseObject {
 public:
  virtual ~CzuBaseObject() = default;
  // The object's directory in the host ("" when it has none).
  virtual const char* Path() const { return ""; }
};

class CzuProject : public CzuBaseObject {
 public:
  // Opens the project of that name and scenario (an empty scenario matches any).
  // Not valid when no known project carries that name. The other arguments are
  // accepted and not used.
  CzuProject(unsigned userInstance, const char* projectName, const char* scenarioName, int flag = 0,
             void* none1 = nullptr, void* none2 = nullptr, int flag2 = 0);
  // Opens the project stored in directory dir; not valid when dir holds no project.
  static CzuProject FromDirectory(const std::string& dir, unsigned userInstance = 1);

  int IsValid() const { return valid_ ? 1 : 0; }
  unsigned UserInstance() const { return user_instance_; }
  const char* ProjectName() const { return name_.c_str(); }
  const char* ScenarioName() const { return scenario_.c_str(); }
  // The project directory.
  const char* Path() const override { return dir_.c_str(); }

  // Replaces list with the names of the project's areas (type code 155) in
  // project order. Returns 1, or 0 when the project is not valid.
  int GetAreas(CStrList& list, int flag = 1) const;

  // Adds the project's currency (T card "Currency Symbol" and "Currency Name") to
  // the host's currency list in the system cache directory, once. Returns 1 when
  // it is listed afterwards, 0 when it could not be read or written.
  int AppendProjCurrencyToCurrencyDat();

 private:
  CzuProject() = default;
  bool valid_ = false;
  unsigned user_instance_ = 1;
  std::string name_, scenario_, dir_;
};

class CzuUVELib {
 public:
  // Copies the current project's name and scenario name into the two buffers
  // (260 bytes each; empty texts when there is none). Returns 1 when there is one.
  static int GetCurrentProjectScenario(char* project, char* scenario);
  // Copies the directory of the project named projectName into dir (512 bytes).
  // Returns 1, or 0 when no known project carries that name (dir unchanged).
  static int GetProjectDir(const char* projectName, char* dir, int flag, const char* scenarioName,
                           int flag2);
};

namespace zu {
// Makes the project in dir the host's current project. Returns false when dir
// holds no project that can be opened (ProjectOpenProblem says why).
bool SetCurrentProject(const std::string& dir);
// Why the last open of the project in dir failed, a sentence naming the file:
// damaged, of the wrong type, or busy (another process kept it locked for the
// whole wait); "DIR: no project" when there is none.
std::string ProjectOpenProblem(const std::string& dir);
// The kind of that problem (kMissing when there was none to record).
enum class OpenProblem;
OpenProblem ProjectOpenProblemKind(const std::string& dir);
// The current project's directory, "" when none.
std::string CurrentProjectDir();
// Resolves a store path as the system passes it: "STD" alone is the current
// project's standard-basis store; "INDEXING.DAT" with a project path is that
// project's flat file; anything else is a file path as it is.
std::string ResolveStorePath(const char* storePath, const char* projectPath = nullptr);
}  // namespace zu
