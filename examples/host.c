/*
 * host.c: a host application of libZEL1 in plain C.
 *
 * Imports the sample project into a new folder, lists the locations of the
 * relocation database, relocates the project to Germany with its engineering
 * done in the United Kingdom, first as a dry run and then for real, and
 * prints what each run did.
 *
 * Build it against an installed library:
 *
 *   cc -std=c99 -o host host.c $(pkg-config --cflags --libs zel)
 *
 * and run it on the sample project installed with the library:
 *
 *   ./host "$(pkg-config --variable=sampledatadir zel)/sample-project.json"
 *
 * Usage: host PROJECT_FILE [CACHE_DIR]
 *   PROJECT_FILE  a project interchange file (JSON)
 *   CACHE_DIR     the folder of the relocation database ZEL; left out, the
 *                 library uses $ZEL_SYSTEM_CACHE_DIR, else the sample data
 *                 installed with it
 * The project and the report go to a new folder under $TMPDIR (else /tmp),
 * which the program names and leaves for you to look at.
 * Exit status: 0, or 1 with the library's message on standard error.
 */
#define _POSIX_C_SOURCE 200809L /* mkdtemp */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zel/zel.h>

static const char* const kPlant = "GERMANY";
static const char* const kEngineering = "UNITED KINGDOM";

/* Prints the library's message for a failed call and returns 1 (the exit
 * status). */
static int failed(const char* call, zel_status status) {
  fprintf(stderr, "host: %s: %s (%s)\n", call, zel_last_error(), zel_status_string(status));
  return 1;
}

/* The whole of a file, zero-terminated, into *text (free it); *length
 * without the terminator. 0 on success, -1 with errno otherwise. */
static int read_file(const char* path, char** text, size_t* length) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return -1;
  size_t size = 0, capacity = 1 << 16;
  char* data = malloc(capacity);
  for (;;) {
    if (data == NULL) break;
    size += fread(data + size, 1, capacity - size - 1, file);
    if (size < capacity - 1) break;
    char* larger = realloc(data, capacity *= 2);
    if (larger == NULL) free(data);
    data = larger;
  }
  const int error = data == NULL || ferror(file);
  fclose(file);
  if (error) {
    free(data);
    return -1;
  }
  data[size] = '\0';
  *text = data;
  *length = size;
  return 0;
}

/* The system's messages (warnings it gave while relocating), indented, a
 * box with its title. */
static void show_message(const char* text, zel_message_kind kind, const char* title,
                         void* context) {
  int* count = context;
  ++*count;
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == '\n') --length;
  const char* label = kind == ZEL_MESSAGE_WARNING_BOX ? "warning"
                      : kind == ZEL_MESSAGE_ERROR_BOX ? "error"
                                                      : "system";
  if (title != NULL) {
    printf("    %s: %s: %.*s\n", label, title, (int)length, text);
  } else {
    printf("    %s: %.*s\n", label, (int)length, text);
  }
}

/* The status lines: only the headings, one line each. */
static void show_status(int percent, int line, const char* text, void* context) {
  (void)percent;
  (void)context;
  if (line == 2 && text != NULL && *text != '\0') printf("    [%s]\n", text);
}

static void print_location(const char* name, const char* code, void* context) {
  int* count = context;
  ++*count;
  printf("  %-40s %s\n", name, code);
}

static void print_result(const char* what, const zel_run_result* result) {
  printf("%s: committed %d, values changed %d, warnings %d\n", what, result->committed,
         result->values_changed, result->warnings);
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: host PROJECT_FILE [CACHE_DIR]\n");
    return 2;
  }
  const char* project_file = argv[1];
  const char* cache_dir = argc == 3 ? argv[2] : NULL;
  printf("libZEL1 %s (built against %s)\n", zel_version(), ZEL_VERSION_STRING);

  /* A new folder for the project and the report. */
  const char* tmp = getenv("TMPDIR");
  char work[4096];
  snprintf(work, sizeof work, "%s/zel-host.XXXXXX", tmp != NULL && *tmp != '\0' ? tmp : "/tmp");
  if (mkdtemp(work) == NULL) {
    perror("host: mkdtemp");
    return 1;
  }
  char project_dir[4200], report[4200];
  snprintf(project_dir, sizeof project_dir, "%s/project", work);
  snprintf(report, sizeof report, "%s/ZelReport.txt", work);

  char* json = NULL;
  size_t length = 0;
  if (read_file(project_file, &json, &length) != 0) {
    perror(project_file);
    return 1;
  }
  zel_status status = zel_project_import(project_dir, json, length, project_file);
  free(json);
  if (status != ZEL_OK) return failed("zel_project_import", status);
  printf("imported %s into %s\n", project_file, project_dir);

  int locations = 0;
  printf("locations:\n");
  status = zel_locations(cache_dir, print_location, &locations);
  if (status != ZEL_OK) return failed("zel_locations", status);
  printf("%d locations\n", locations);

  zel_project* project = NULL;
  status = zel_project_open(project_dir, cache_dir, &project);
  if (status != ZEL_OK) return failed("zel_project_open", status);

  int messages = 0;
  zel_set_message_callback(show_message, &messages);
  zel_set_status_callback(show_status, NULL);

  /* Records start from their initialisers: the size they set tells the
   * library which layout this program was built with. */
  zel_relocation request = ZEL_RELOCATION_INIT;
  request.plant = kPlant;
  request.engineering = kEngineering;
  request.run.report_path = report;
  zel_run_result result;
  zel_run_result_init(&result);

  printf("dry run: plant location %s, engineering location %s\n", kPlant, kEngineering);
  request.run.dry_run = 1;
  status = zel_relocate(project, &request, &result);
  if (status != ZEL_OK) {
    zel_project_close(project);
    return failed("zel_relocate (dry run)", status);
  }
  print_result("dry run", &result);

  printf("relocation: plant location %s, engineering location %s\n", kPlant, kEngineering);
  request.run.dry_run = 0;
  status = zel_relocate(project, &request, &result);
  zel_project_close(project);
  if (status != ZEL_OK) return failed("zel_relocate", status);
  print_result("relocation", &result);

  zel_set_message_callback(NULL, NULL);
  zel_set_status_callback(NULL, NULL);
  printf("system messages: %d\n", messages);
  printf("project: %s\nreport: %s\n", project_dir, report);
  return 0;
}
