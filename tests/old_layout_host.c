/*
 * old_layout_host.c: a host built against the first published layout of each
 * record, run against today's library.
 *
 * Each record sits at the very end of a page whose next page is PROT_NONE, so
 * a library that read or wrote one byte past the caller's record would fault.
 * The relocation and the scaling in the first layout (no review_path) must
 * give the project and the result today's layout gives; sizes the library
 * does not know are refused. Prints one line per check; exit status 0 when
 * all passed, else 1.
 *
 * Usage: old_layout_host PROJECT_FILE CACHE_DIR WORK_DIR
 */
#define _DEFAULT_SOURCE /* MAP_ANONYMOUS */
#define _POSIX_C_SOURCE 200809L

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zel/zel.h>

/* The first published layouts, as a host compiled then has them. */
typedef struct first_run_options {
  const char* report_path;
  const char* changes_path;
  int dry_run;
  int strict;
} first_run_options;

typedef struct first_relocation {
  size_t size;
  const char* plant;
  const char* engineering;
  int retain_schedule;
  int retain_constr_escalation;
  int retain_engr_escalation;
  first_run_options run;
} first_relocation;

typedef struct first_scaling {
  size_t size;
  double money;
  double manhours;
  double capacity;
  int civil_option;
  int engineering_option;
  first_run_options run;
} first_scaling;

static int failures = 0;

static void check(int passed, const char* what) {
  printf("%s: %s\n", passed ? "ok" : "FAILED", what);
  if (!passed) {
    printf("  last error: %s\n", zel_last_error());
    ++failures;
  }
}

/* size bytes at the end of a page followed by an inaccessible one. */
static void* before_guard(size_t size) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  unsigned char* pages =
      mmap(NULL, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED || mprotect(pages + page, page, PROT_NONE) != 0) {
    perror("old_layout_host: mmap");
    exit(1);
  }
  return pages + page - size;
}

static char* read_file(const char* path, size_t* length) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  char* text = NULL;
  size_t capacity = 0;
  *length = 0;
  for (;;) {
    if (*length + 4096 + 1 > capacity) {
      capacity = 2 * capacity + 4096 + 1;
      char* larger = realloc(text, capacity);
      if (larger == NULL) break;
      text = larger;
    }
    const size_t got = fread(text + *length, 1, 4096, file);
    *length += got;
    if (got == 0) break;
  }
  fclose(file);
  if (text != NULL) text[*length] = '\0';
  return text;
}

/* A new project from the project file in work/name, opened. */
static zel_project* new_project(const char* json, size_t length, const char* work, const char* name,
                                const char* cache, char* dir, size_t size) {
  snprintf(dir, size, "%s/%s", work, name);
  zel_project* project = NULL;
  if (zel_project_import(dir, json, length, name) != ZEL_OK ||
      zel_project_open(dir, cache, &project) != ZEL_OK) {
    fprintf(stderr, "old_layout_host: %s: %s\n", dir, zel_last_error());
    exit(1);
  }
  return project;
}

static int same_export(const char* dir_a, const char* dir_b) {
  char* a = NULL;
  char* b = NULL;
  const int same = zel_project_export_without_history(dir_a, &a) == ZEL_OK &&
                   zel_project_export_without_history(dir_b, &b) == ZEL_OK && strcmp(a, b) == 0;
  zel_free(a);
  zel_free(b);
  return same;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: old_layout_host PROJECT_FILE CACHE_DIR WORK_DIR\n");
    return 2;
  }
  const char* cache = argv[2];
  const char* work = argv[3];
  size_t length = 0;
  char* json = read_file(argv[1], &length);
  if (json == NULL) {
    perror(argv[1]);
    return 1;
  }
  char old_dir[4096], new_dir[4096], report[4200];
  zel_project* old_project =
      new_project(json, length, work, "first", cache, old_dir, sizeof old_dir);
  zel_project* new_project_ =
      new_project(json, length, work, "today", cache, new_dir, sizeof new_dir);

  /* Relocation: the first layout before the guard, today's as usual. */
  snprintf(report, sizeof report, "%s/first-relocation.txt", work);
  first_relocation* old_request = before_guard(sizeof *old_request);
  memset(old_request, 0, sizeof *old_request);
  old_request->size = sizeof *old_request;
  old_request->plant = "GERMANY";
  old_request->engineering = "UNITED KINGDOM";
  old_request->run.report_path = report;
  zel_run_result* old_result = before_guard(sizeof *old_result);
  zel_run_result_init(old_result);
  check(sizeof *old_request < sizeof(zel_relocation), "the first zel_relocation is shorter");
  check(zel_relocate(old_project, (const zel_relocation*)old_request, old_result) == ZEL_OK,
        "relocation in the first layout");

  char today_report[4200];
  snprintf(today_report, sizeof today_report, "%s/today-relocation.txt", work);
  zel_relocation request = ZEL_RELOCATION_INIT;
  request.plant = "GERMANY";
  request.engineering = "UNITED KINGDOM";
  request.run.report_path = today_report;
  zel_run_result result = ZEL_RUN_RESULT_INIT;
  check(zel_relocate(new_project_, &request, &result) == ZEL_OK, "relocation in today's layout");
  check(old_result->committed == 1 && old_result->values_changed > 0 &&
            old_result->values_changed == result.values_changed &&
            old_result->warnings == result.warnings,
        "the first layout's result is today's");
  check(same_export(old_dir, new_dir), "the first layout's relocated project is today's");

  /* Scaling, the same way. */
  snprintf(report, sizeof report, "%s/first-scaling.txt", work);
  first_scaling* old_scaling = before_guard(sizeof *old_scaling);
  memset(old_scaling, 0, sizeof *old_scaling);
  old_scaling->size = sizeof *old_scaling;
  old_scaling->money = 1.25;
  old_scaling->manhours = 0.9;
  old_scaling->capacity = 1.0;
  old_scaling->run.report_path = report;
  check(zel_scale(old_project, (const zel_scaling*)old_scaling, old_result) == ZEL_OK,
        "scaling in the first layout");
  snprintf(today_report, sizeof today_report, "%s/today-scaling.txt", work);
  zel_scaling scaling = ZEL_SCALING_INIT;
  scaling.money = 1.25;
  scaling.manhours = 0.9;
  scaling.run.report_path = today_report;
  check(zel_scale(new_project_, &scaling, &result) == ZEL_OK, "scaling in today's layout");
  check(old_result->committed == 1 && old_result->values_changed == result.values_changed,
        "the first layout's scaling result is today's");
  check(same_export(old_dir, new_dir), "the first layout's scaled project is today's");

  /* Multipliers: the record is written up to its end and not past it. */
  zel_multipliers* guarded = before_guard(sizeof *guarded);
  zel_multipliers_init(guarded);
  zel_multipliers expected = ZEL_MULTIPLIERS_INIT;
  check(zel_evaluate_multipliers(old_project, "FRANCE", "GERMANY", guarded) == ZEL_OK &&
            zel_evaluate_multipliers(new_project_, "FRANCE", "GERMANY", &expected) == ZEL_OK,
        "multipliers into a record before the guard");
  check(guarded->size == sizeof *guarded && guarded->money_multiplier_set == 1 &&
            guarded->money_multiplier == expected.money_multiplier &&
            guarded->productivity_multiplier_set == expected.productivity_multiplier_set &&
            guarded->productivity_multiplier == expected.productivity_multiplier,
        "the guarded multipliers are the usual ones");

  /* Sizes this library does not know: refused, nothing run, the message
   * naming the record. A size below the first layout is read no further
   * than its size field. */
  size_t* short_size = before_guard(sizeof(size_t));
  *short_size = sizeof(size_t);
  const zel_status short_status =
      zel_relocate(old_project, (const zel_relocation*)short_size, NULL);
  check(short_status == ZEL_BAD_ARGUMENT && strstr(zel_last_error(), "zel_relocation") != NULL,
        "a zel_relocation shorter than the first layout is refused");
  zel_scaling* unknown = before_guard(sizeof *unknown);
  *unknown = scaling;
  unknown->size = sizeof *unknown + 8;
  check(zel_scale(old_project, unknown, NULL) == ZEL_BAD_ARGUMENT &&
            strstr(zel_last_error(), "zel_scaling") != NULL,
        "a zel_scaling larger than this library's is refused");
  zel_run_result* unknown_result = before_guard(sizeof *unknown_result);
  zel_run_result_init(unknown_result);
  unknown_result->size = 4;
  check(zel_relocate(old_project, &request, unknown_result) == ZEL_BAD_ARGUMENT &&
            strstr(zel_last_error(), "zel_run_result") != NULL,
        "a result record of an unknown size is refused before the run");
  zel_multipliers* unknown_out = before_guard(sizeof *unknown_out);
  zel_multipliers_init(unknown_out);
  unknown_out->size = 0;
  check(
      zel_evaluate_multipliers(old_project, "FRANCE", "GERMANY", unknown_out) == ZEL_BAD_ARGUMENT &&
          unknown_out->size == 0 && unknown_out->money_multiplier_set == 0,
      "a multipliers record of an unknown size is refused and left alone");
  check(same_export(old_dir, new_dir), "the refused calls changed nothing");

  zel_project_close(old_project);
  zel_project_close(new_project_);
  free(json);
  printf("%s\n", failures == 0 ? "all passed" : "some FAILED");
  return failures == 0 ? 0 : 1;
}
