/*
 * Finds, opens and remembers project directories for the whole process, through one shared
 * registry. FromDirectory does the opening: it records the names of a good project under its
 * directory, or the reason for a failure. Lookups by name see just those recorded directories, so
 * a project must have been opened by directory before its name resolves. SetCurrentProject picks
 * the project that wins for a shared name and that a bare store name refers to.
 */
#include "host/czu_project.h"

#include <map>
#include <set>

#include "host/czu_object.h"
#include "host/project_dir.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"

namespace {

// The projects this host knows of in this process (by directory), and the
// current one. Names resolve to the most recently opened project of that name.
struct ProjectRegistry {
  struct Entry {
    std::string name, scenario;
  };
  std::map<std::string, Entry> by_dir;
  std::string current_dir;
  std::map<std::string, std::string> problems;  // of the last failed open, by directory
  std::map<std::string, zu::OpenProblem> problem_kinds;
  std::set<std::string> opened;  // directories whose store this process has open
  // Directories found busy for a whole wait: a command gives up once, it
  // does not wait again for each handle it makes.
  std::set<std::string> busy;
};

ProjectRegistry& Registry() {
  static ProjectRegistry registry;
  return registry;
}

// With a null or empty scenario the name alone decides. If the current project does not match, the
// first match in directory text order is taken: of "/a" and "/b" with the same name, "/a".
std::string DirectoryOfProject(const char* name, const char* scenario) {
  if (name == nullptr) return {};
  const ProjectRegistry& registry = Registry();
  // The current project wins over others of the same name.
  auto matches = [&](const ProjectRegistry::Entry& entry) {
    return entry.name == name &&
           (scenario == nullptr || *scenario == '\0' || entry.scenario == scenario);
  };
  auto current = registry.by_dir.find(registry.current_dir);
  if (current != registry.by_dir.end() && matches(current->second)) return current->first;
  for (const auto& [dir, entry] : registry.by_dir) {
    if (matches(entry)) return dir;
  }
  return {};
}

}  // namespace

CzuProject::CzuProject(unsigned userInstance, const char* projectName, const char* scenarioName,
                       int, void*, void*, int)
    : user_instance_(userInstance) {
  const std::string dir = DirectoryOfProject(projectName, scenarioName);
  if (dir.empty()) return;
  *this = FromDirectory(dir, userInstance);
}

CzuProject CzuProject::FromDirectory(const std::string& dir, unsigned userInstance) {
  // Uses the private default constructor, since the public one calls this function.
  CzuProject project;
  project.user_instance_ = userInstance;
  zu::OpenStatus status;
  std::shared_ptr<zu::StoreFile> store;
  // Returns before the problem maps are touched, so the kBusy reason recorded by the first attempt
  // can still be read.
  if (Registry().busy.count(dir)) return project;
  if (Registry().opened.count(dir)) {
    store = zu::StoreFile::Open(dir + "/" + kStandardBasisStore, false, &status);
  } else {
    // First opened after what a killed import left is cleared.
    {
      // Without the lock, tidying is skipped and the open still goes ahead. The lock object's
      // scope ends before the store is opened.
      zu::ProjectDirLock lock(dir);
      if (lock.held()) zu::TidyProjectDir(dir);
    }
    store = zu::StoreFile::Open(dir + "/" + kStandardBasisStore, false, &status);
    if (store) Registry().opened.insert(dir);
  }
  if (!store) {
    if (status.problem == zu::OpenProblem::kBusy) Registry().busy.insert(dir);
    Registry().problem_kinds[dir] = status.problem;
    // A missing store gets the plain text even when the open gave a message; other problems keep
    // theirs unless it is empty.
    Registry().problems[dir] = status.problem == zu::OpenProblem::kMissing || status.message.empty()
                                   ? dir + ": no project"
                                   : status.message;
    return project;
  }
  project.valid_ = true;
  project.dir_ = dir;
  project.name_ = store->Meta("project");
  project.scenario_ = store->Meta("scenario");
  // This entry makes the project findable by name; opening it again refreshes the names.
  Registry().by_dir[dir] = {project.name_, project.scenario_};
  return project;
}

int CzuProject::GetAreas(CStrList& list, int /*flag*/) const {
  if (!valid_) return 0;
  auto store = zu::StoreFile::Open(dir_ + "/" + kStandardBasisStore, false);
  if (!store) return 0;
  // Cleared only once the store is open, so a failed call leaves the caller's list as it was.
  list.RemoveAll();
  for (std::string& name : store->ObjectNames(zu::ObjectClass::kArea, 155))
    list.Append(std::move(name));
  return 1;
}

int CzuUVELib::GetCurrentProjectScenario(char* project, char* scenario) {
  const ProjectRegistry& registry = Registry();
  auto current = registry.by_dir.find(registry.current_dir);
  const bool found = current != registry.by_dir.end();
  if (project) CopyText(project, kNameSize, found ? current->second.name : std::string());
  if (scenario) CopyText(scenario, kNameSize, found ? current->second.scenario : std::string());
  return found ? 1 : 0;
}

int CzuUVELib::GetProjectDir(const char* projectName, char* dir, int /*flag*/,
                             const char* scenarioName, int /*flag2*/) {
  const std::string found = DirectoryOfProject(projectName, scenarioName);
  if (found.empty()) return 0;
  CopyText(dir, kTextSize, found);
  return 1;
}

namespace zu {

bool SetCurrentProject(const std::string& dir) {
  // The open must come first: it enters dir in by_dir, where GetCurrentProjectScenario looks up
  // the names. On failure the former current project stays.
  CzuProject project = CzuProject::FromDirectory(dir);
  if (!project.IsValid()) return false;
  Registry().current_dir = dir;
  return true;
}

std::string CurrentProjectDir() { return Registry().current_dir; }

OpenProblem ProjectOpenProblemKind(const std::string& dir) {
  auto found = Registry().problem_kinds.find(dir);
  return found != Registry().problem_kinds.end() ? found->second : OpenProblem::kMissing;
}

std::string ProjectOpenProblem(const std::string& dir) {
  auto found = Registry().problems.find(dir);
  return found != Registry().problems.end() ? found->second : dir + ": no project";
}

std::string ResolveStorePath(const char* storePath, const char* projectPath) {
  if (storePath == nullptr) return {};
  const std::string path = storePath;
  // projectPath plays no part for this name, which stands for the current project's store.
  if (path == kStandardBasisStore) {
    const std::string dir = CurrentProjectDir();
    return dir.empty() ? std::string() : dir + "/" + kStandardBasisStore;
  }
  if (path == kFlatFileName) {
    // A given project path wins over the current project: "/p" gives "/p/INDEXING.DAT". With
    // neither, the result is empty rather than a path at the file-system root.
    std::string dir = projectPath && *projectPath ? std::string(projectPath) : CurrentProjectDir();
    return dir.empty() ? std::string() : dir + "/" + kFlatFileName;
  }
  return path;
}

}  // namespace zu
