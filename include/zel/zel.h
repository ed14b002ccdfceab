/*
 * zel.h: the C interface of the relocation library libZEL1.
 *
 * A host application (an estimating program, a script, a notebook) opens a
 * project directory, relocates it, evaluates multipliers, scales it, runs a
 * siting study and imports or exports the interchange files through these
 * functions. They are what the command-line tool `zel` itself calls, and they
 * check, run and report exactly as `zel` does:
 *
 *  - Every function returns a zel_status. ZEL_OK is success; any other value
 *    is a failure, and zel_last_error() then gives one sentence that names the
 *    file, directory or location it is about (the text `zel` prints after
 *    "zel: ").
 *  - A run that changes a project (zel_relocate, zel_scale) is all or
 *    nothing: the project and its report change together when the run
 *    commits, or not at all.
 *  - No C++ type and no exception crosses this interface. A fault inside
 *    the library is a status too: ZEL_INTERNAL, or ZEL_NO_MEMORY when memory
 *    ran out, with the message set (a function without a status then returns
 *    its safe value: NULL, or nothing).
 *  - This C interface is the library's ABI on Windows too: ZEL1.dll serves
 *    a host built with any compiler. The library's other exports, the
 *    system's own entry points of C++ types (ZEL_RelocateProject and the
 *    class CZelObject), need a host built with the same toolchain as the
 *    library (g++ on Linux, MinGW-w64 g++ on Windows).
 *  - Ownership: texts are zero-terminated 8-bit strings. Texts the library
 *    returns through a char** are allocated by it and released with zel_free;
 *    every pointer the caller passes stays the caller's and is not kept past
 *    the call.
 *  - Records grow without breaking old hosts. Every record the caller passes
 *    or receives starts with `size`, which the caller sets to the sizeof the
 *    record had when the caller was compiled: ZEL_..._INIT or zel_..._init()
 *    do so and set every field to its default. The library reads and writes
 *    only those bytes; fields a later version appended take their defaults.
 *    A size below the record's first published layout, or above this
 *    version's, is refused with ZEL_BAD_ARGUMENT. New fields are only ever
 *    appended; removing or reordering one, or any other incompatible change,
 *    takes a new major version (and soname).
 *  - Threads: any thread may call the library. Calls wait for each other:
 *    the library runs one call at a time in a process (the host platform
 *    under it keeps a current project and a cache directory per process),
 *    so calls on different projects from different threads give what the
 *    same calls one after another give. A call on a project handle that is
 *    in a call already (on another thread) does not wait: it returns
 *    ZEL_BUSY and changes nothing. Separate processes may use the same
 *    project; a second run on a busy project waits, then fails with
 *    ZEL_BUSY.
 *  - What belongs to whom: the last error, the last run's summary, the
 *    checks switch, the wait time and the callbacks belong to the calling
 *    thread (zel_set_* set them for that thread's later calls; another
 *    thread starts with the defaults). A handle belongs to its opener; it
 *    may be passed between threads but not closed while in a call.
 *  - Callbacks (messages, status lines, zel_locations' each) run on the
 *    calling thread, inside the call. A callback may call only
 *    zel_last_error, zel_status_string, zel_version, zel_free,
 *    zel_last_run_summary and the zel_set_ functions (those take effect at
 *    the thread's next call). Any other call from a callback, on the same
 *    handle or another, returns ZEL_BUSY and changes nothing. A callback
 *    must not wait for another thread's call of the library: that call
 *    waits for this one.
 *
 * The relocation database is the store "ZEL" in a cache directory. Wherever a
 * function takes cache_dir, NULL means the default: the environment variable
 * ZEL_SYSTEM_CACHE_DIR, else the user's own copy ($XDG_DATA_HOME/zel, else
 * ~/.local/share/zel) once it holds a database, else the sample data installed
 * with the library. The installed data is never written: what a call writes
 * without a chosen cache directory (an imported database, the currency list)
 * goes to the user's own folder.
 */
#ifndef ZEL_ZEL_H_
#define ZEL_ZEL_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the functions come from ZEL1.dll through its import library
 * (ZEL1.dll.a for MinGW, or a .lib made from ZEL1.def): plain declarations
 * link against either. */
#if defined(_WIN32)
#if defined(ZEL_BUILDING_DLL)
#define ZEL_API __declspec(dllexport)
#else
#define ZEL_API
#endif
#elif defined(__GNUC__)
#define ZEL_API __attribute__((visibility("default")))
#else
#define ZEL_API
#endif

/* This header's version. zel_version() gives the library's, which may be a
 * later minor or patch version of the same major. */
#define ZEL_VERSION_MAJOR 2
#define ZEL_VERSION_MINOR 0
#define ZEL_VERSION_PATCH 0
#define ZEL_VERSION_STRING "2.0.0"

/* Results. These numbers are part of the interface and do not change. */
typedef enum zel_status {
  ZEL_OK = 0,
  ZEL_BAD_ARGUMENT = 1,     /* a NULL where a value is needed, or a value out of range */
  ZEL_NO_DATABASE = 2,      /* the relocation database is missing or cannot be opened */
  ZEL_NO_PROJECT = 3,       /* the directory holds no project */
  ZEL_UNKNOWN_LOCATION = 4, /* a location the database does not list, or lists without data */
  ZEL_REPORT_ERROR = 5,     /* the report or the changes file cannot be written; nothing changed */
  ZEL_BUSY = 6,             /* another run holds the project; nothing changed */
  ZEL_RUN_FAILED = 7,       /* the system reported that the run failed; nothing changed */
  ZEL_STRICT_STOP = 8,      /* a strict run got a message of the system; nothing changed */
  ZEL_WRITE_ERROR = 9,      /* the project could not be written; nothing changed */
  ZEL_BAD_INPUT = 10,       /* an interchange file that cannot be imported; nothing changed */
  ZEL_NOT_FOUND = 11,       /* a lookup found nothing */
  /* the project WAS changed, but a later step failed (the message says which) */
  ZEL_AFTER_COMMIT = 12,
  ZEL_DAMAGED = 13, /* a store is damaged or of the wrong type; nothing changed */
  /* a fault inside the library (the message says what); a run it cut short changed nothing */
  ZEL_INTERNAL = 14,
  ZEL_NO_MEMORY = 15 /* memory ran out; as ZEL_INTERNAL */
} zel_status;

/* The name of a status as this header spells it ("ZEL_OK", "ZEL_BUSY", ...);
 * "unknown status" for a number that is none. Never NULL; static text. */
ZEL_API const char* zel_status_string(zel_status status);

/* The library's version, "MAJOR.MINOR.PATCH" (static text). */
ZEL_API const char* zel_version(void);

/* The message of the last failure of the calling thread's calls ("" after
 * success). The text stays valid until the thread's next call of the
 * library. */
ZEL_API const char* zel_last_error(void);

/* Releases a text the library returned. NULL is accepted. */
ZEL_API void zel_free(void* text);

/* The checks the library makes before it calls the system (locations, the
 * database, the project), on by default; for the calling thread's calls. With 0 every argument goes
 * to the system as given, so that its own handling shows (for integrators comparing behaviour);
 * runs stay all-or-nothing. */
ZEL_API void zel_set_host_checks(int enabled);

/* How long a run, an import or a reader of the calling thread waits for a
 * project that another process's run holds before it fails with ZEL_BUSY, in
 * seconds (default 10). */
ZEL_API void zel_set_wait_seconds(double seconds);

/* ---- Messages and status lines ---------------------------------------- */

/* How a message of the system came: printed (printf), or a message box. */
typedef enum zel_message_kind {
  ZEL_MESSAGE_PRINTF = 0,      /* a printed message */
  ZEL_MESSAGE_BOX = 1,         /* a plain message box */
  ZEL_MESSAGE_WARNING_BOX = 2, /* a warning box */
  ZEL_MESSAGE_ERROR_BOX = 3    /* an error box */
} zel_message_kind;

/* Receives each message of the system: its text exactly as the system words
 * it (a printed message's formatted text, line ends as the system gave
 * them), its kind, and a box's title (NULL for a printed message). `zel`
 * shows a printed message as its text on a line of its own, a box as
 * "title: text", a warning box as "warning: title: text". */
typedef void (*zel_message_callback)(const char* text, zel_message_kind kind, const char* title,
                                     void* context);
/* Receives each status line: percent done, the line (2 heading, 3 step,
 * 4 sub-step) and its text (NULL: the line's text is unchanged). */
typedef void (*zel_status_callback)(int percent, int line, const char* text, void* context);

/* Sets where the calling thread's calls send messages and status lines.
 * NULL restores the default, which is what `zel` shows: messages on standard
 * error, status lines as a progress display on a terminal. */
ZEL_API void zel_set_message_callback(zel_message_callback callback, void* context);
ZEL_API void zel_set_status_callback(zel_status_callback callback, void* context);

/* With enabled 1, the message boxes of the calling thread's calls (kinds
 * ZEL_MESSAGE_BOX, _WARNING_BOX, _ERROR_BOX) are shown on the desktop as the
 * system shows them: on Windows a modal MessageBoxA with the system's icon
 * (the warning icon for a warning), which the call waits on; the message
 * callback then does not get them. Printed messages still go to the callback.
 * 0 (the default) sends boxes to the callback too. On Linux there is no
 * desktop box: the setting is accepted and boxes go to the callback as with
 * 0. `zel` never enables it. */
ZEL_API void zel_set_message_boxes(int enabled);

/* ---- Projects ---------------------------------------------------------- */

typedef struct zel_project zel_project;

/* Opens the project in dir, with the relocation database of cache_dir.
 * ZEL_OK with *project set; ZEL_NO_PROJECT when dir holds no project,
 * ZEL_NO_DATABASE when the database is missing or not a store (*project is
 * then NULL). */
ZEL_API zel_status zel_project_open(const char* dir, const char* cache_dir, zel_project** project);
/* Closes a project (NULL: nothing). A handle in a call (from one of its
 * callbacks) stays open, with zel_last_error saying so. */
ZEL_API void zel_project_close(zel_project* project);

/* What a run did. */
typedef struct zel_run_result {
  size_t size;        /* sizeof(zel_run_result) as the caller was compiled */
  int committed;      /* 1 when the project was changed; 0 for a dry run */
  int warnings;       /* messages the system gave during the run */
  int values_changed; /* values of the project that differ between before and after the run
                         (the changes file's records) */
} zel_run_result;

#define ZEL_RUN_RESULT_INIT \
  { sizeof(zel_run_result), 0, 0, 0 }
static inline void zel_run_result_init(zel_run_result* record) {
  const zel_run_result init = ZEL_RUN_RESULT_INIT;
  *record = init;
}

/* The outputs and the manner of a run, the same for a relocation and a
 * scaling. Not a record of its own: the request's size covers it. New run
 * options are appended here while it is the requests' last member; once a
 * request gains a field after it, it grows no more. */
typedef struct zel_run_options {
  const char* report_path;  /* NULL: "ZelReport.txt" in the current directory
                               ("ZelReport.dry-run.txt" for a dry run) */
  const char* changes_path; /* NULL: none; else every changed value, .csv or .jsonl */
  int dry_run;              /* 1: run, write the report, roll the project back */
  int strict;               /* 1: a message of the system rolls the run back */
  const char* review_path;  /* NULL: none; else the run's review page (HTML), put in place
                               with the report. Added after the first layout: a request
                               whose size ends before it has no review page. */
} zel_run_options;

#define ZEL_RUN_OPTIONS_INIT \
  { NULL, NULL, 0, 0, NULL }

/* A relocation request. A NULL (or the retain sentinel "_Original_  Retain
 * Unrelocated") location keeps the present one. Locations are names as the
 * database lists them (letter case ignored) or ZEL codes. */
typedef struct zel_relocation {
  size_t size; /* sizeof(zel_relocation) as the caller was compiled */
  const char* plant;
  const char* engineering;
  int retain_schedule;
  int retain_constr_escalation;
  int retain_engr_escalation;
  zel_run_options run;
} zel_relocation;

#define ZEL_RELOCATION_INIT \
  { sizeof(zel_relocation), NULL, NULL, 0, 0, 0, ZEL_RUN_OPTIONS_INIT }
/* Inline, so that the size set is the caller's own sizeof. */
static inline void zel_relocation_init(zel_relocation* record) {
  const zel_relocation init = ZEL_RELOCATION_INIT;
  *record = init;
}

/* Relocates the project. ZEL_OK with *result filled (result may be NULL;
 * its size set as for a request).
 * ZEL_BAD_ARGUMENT, before anything changes, when an output path (report,
 * changes, review) is empty, is the same file as another, is a store or
 * journal of the project or the relocation database, or names an existing
 * file that is not a regular file; zel_last_error names the path.
 * Failures: ZEL_UNKNOWN_LOCATION, ZEL_REPORT_ERROR, ZEL_BUSY, ZEL_RUN_FAILED,
 * ZEL_STRICT_STOP, ZEL_WRITE_ERROR (project and report unchanged), or
 * ZEL_AFTER_COMMIT. */
ZEL_API zel_status zel_relocate(zel_project* project, const zel_relocation* request,
                                zel_run_result* result);

/* The summary of the calling thread's last zel_relocate or zel_scale that
 * succeeded, as `zel` prints it (locations, factors, values changed per
 * card, the system's messages, the report's path), into *text
 * (zel_free); "" when there was none. */
ZEL_API zel_status zel_last_run_summary(char** text);
/* The same for the last run on project that succeeded, whichever thread ran
 * it. */
ZEL_API zel_status zel_project_last_run_summary(zel_project* project, char** text);

/* The five outputs of a prospective move; a *_set of 0 means the system did
 * not write that output. */
typedef struct zel_multipliers {
  size_t size; /* sizeof(zel_multipliers) as the caller was compiled */
  double plcex_wrto_cb;
  double money_multiplier;
  double conv_rate_plcu_per_elcu;
  double manhour_multiplier;
  double productivity_multiplier;
  int plcex_wrto_cb_set;
  int money_multiplier_set;
  int conv_rate_plcu_per_elcu_set;
  int manhour_multiplier_set;
  int productivity_multiplier_set;
} zel_multipliers;

#define ZEL_MULTIPLIERS_INIT \
  { sizeof(zel_multipliers), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
static inline void zel_multipliers_init(zel_multipliers* record) {
  const zel_multipliers init = ZEL_MULTIPLIERS_INIT;
  *record = init;
}

/* Evaluates the multipliers of moving the project to plant and engineering
 * (names or ZEL codes), changing nothing. ZEL_OK with *out filled;
 * ZEL_UNKNOWN_LOCATION; ZEL_RUN_FAILED when the system could not evaluate
 * them (*out holds what it wrote). */
ZEL_API zel_status zel_evaluate_multipliers(zel_project* project, const char* plant,
                                            const char* engineering, zel_multipliers* out);

/* A project-level scaling request: factors 1 scale nothing. The run adds to
 * its report rather than replacing it. */
typedef struct zel_scaling {
  size_t size; /* sizeof(zel_scaling) as the caller was compiled */
  double money;
  double manhours;
  double capacity;
  int civil_option;
  int engineering_option;
  zel_run_options run;
} zel_scaling;

#define ZEL_SCALING_INIT \
  { sizeof(zel_scaling), 1.0, 1.0, 1.0, 0, 0, ZEL_RUN_OPTIONS_INIT }
static inline void zel_scaling_init(zel_scaling* record) {
  const zel_scaling init = ZEL_SCALING_INIT;
  *record = init;
}

/* Scales the project's costs and hours; statuses (and the checks of the
 * output paths) as zel_relocate. */
ZEL_API zel_status zel_scale(zel_project* project, const zel_scaling* request,
                             zel_run_result* result);

/* The siting study: the project at every location, as text in format
 * "table", "csv", "json" (rows as objects), "svg" (the bar chart) or "html"
 * (a self-contained page: sortable table, chart, warnings), sorted by the column sort
 * (NULL: "name"); engineering NULL evaluates each row with its own plant
 * location. ZEL_OK with *text (release with zel_free). */
ZEL_API zel_status zel_compare(zel_project* project, const char* engineering, const char* sort,
                               const char* format, char** text);

/* The siting study made once and given in each of formats[0..count) (at
 * least one; each as zel_compare takes it): texts[i] (zel_free each) holds it
 * in formats[i], byte for byte what zel_compare gives in that format. Any
 * status other than ZEL_OK leaves every texts[i] NULL. */
ZEL_API zel_status zel_compare_formats(zel_project* project, const char* engineering,
                                       const char* sort, const char* const* formats, size_t count,
                                       char** texts);

/* The columns the study sorts by, as zel_compare's sort takes them, in the
 * order of the table: *count names, static (never freed); NULL and *count 0
 * when memory ran out. */
ZEL_API const char* const* zel_compare_columns(size_t* count);

/* 1 when this build writes workbooks (.xlsx); 0 when every workbook asked of
 * it fails. */
ZEL_API int zel_workbooks_available(void);

/* The study for sign-off: study_csv[length] (the study as zel_compare gives
 * it in "csv") as a workbook at output_path, staged beside it and renamed
 * into place: a sheet "Summary" naming the project (as project gives it), the
 * engineering location (NULL: each row's plant location) and the sort column,
 * and a sheet "Siting study" of the CSV's rows cell for cell, numbers as
 * number cells. ZEL_OK; ZEL_BAD_INPUT when study_csv is not CSV (the message
 * names the line); ZEL_WRITE_ERROR when the workbook cannot be written or
 * this build has none (output_path left as it was). */
ZEL_API zel_status zel_compare_workbook(const char* study_csv, size_t length, const char* project,
                                        const char* engineering, const char* sort,
                                        const char* output_path);

/* The review page of a run from its changes file: one self-contained HTML
 * page (no network) listing every changed value card by card, with search,
 * filters, sortable columns and a chart of the largest relative changes.
 * changes[changes_length] is the file as --changes writes it, JSON lines when
 * changes_name ends in ".jsonl" or ".json", else CSV; changes_name names it
 * in messages and on the page. report (NULL: none) is the run's report: it
 * gives the page's heading (project, scenario, date, locations, factors) and
 * card order. cache_dir's relocation database, when it opens, names the
 * present location. ZEL_OK with *html (zel_free); ZEL_BAD_INPUT when changes
 * is not a changes file (the message names the line). */
ZEL_API zel_status zel_review_page(const char* changes, size_t changes_length,
                                   const char* changes_name, const char* report,
                                   size_t report_length, const char* report_name,
                                   const char* cache_dir, char** html);

/* The same page from the changes file at changes_path and the report at
 * report_path (NULL: none), read from disk in passes, so that neither is held
 * in memory: the page is written as it is made. output_path NULL: the page
 * into *html (zel_free); else written there, staged beside it and renamed
 * into place (never over either file read), and *html (html may be NULL) set
 * to NULL. ZEL_BAD_INPUT when changes_path is not a changes file or a file
 * cannot be read; ZEL_WRITE_ERROR when the page cannot be written. */
ZEL_API zel_status zel_review_page_file(const char* changes_path, const char* report_path,
                                        const char* cache_dir, const char* output_path,
                                        char** html);

/* ---- Differences and scenarios --------------------------------------- */

/* The differences from the project before to the project after, each a
 * project directory (read under its lock, never changed), a project
 * interchange file or "DIR@N" (the project in DIR as it stood after entry N
 * of its history). output_path NULL: the changes file's CSV into *csv
 * (zel_free); else written there by its extension (.csv, .jsonl, .xlsx, or
 * .html: a review page naming both projects and their locations), staged
 * beside it and renamed into place, and *csv (csv may be NULL) set to NULL.
 * *changes (changes may be NULL) is the number of differences. cache_dir's
 * database, when it opens, names the locations. ZEL_OK, with or without
 * differences; ZEL_BAD_ARGUMENT for an output path no output may take, a
 * name that is neither a directory nor a file, or "DIR@N" without a history;
 * ZEL_NO_PROJECT; ZEL_BAD_INPUT for a file that is not a project interchange
 * file; ZEL_REPORT_ERROR when the output cannot be written. */
ZEL_API zel_status zel_diff(const char* before, const char* after, const char* cache_dir,
                            const char* output_path, char** csv, size_t* changes);

/* Scenarios side by side: the project relocated to each of plants[0..count)
 * (names or ZEL codes; at least one), with engineering at engineering (NULL:
 * kept where the project has it), each as a dry run: nothing in the project
 * changes. output_path NULL: the page (HTML) into *html (zel_free); else the
 * page, or with .xlsx a workbook, written there (staged beside it) and *html
 * (html may be NULL) set to NULL. The page lists every value any scenario
 * changes with its value before and, per scenario, its value after, units and
 * relative change, cells that differ between scenarios marked; the factors
 * and the project location factor of each; its data as the JSON element
 * "scenarios-data". Statuses as zel_relocate's. */
ZEL_API zel_status zel_scenarios(zel_project* project, const char* const* plants, size_t count,
                                 const char* engineering, const char* output_path, char** html);

/* ---- Lookups ----------------------------------------------------------- */

/* Calls each(name, code, context) for every location of the database, in
 * store order (each is a callback: see the rule above). ZEL_OK, or
 * ZEL_NO_DATABASE. */
ZEL_API zel_status zel_locations(const char* cache_dir,
                                 void (*each)(const char* name, const char* code, void* context),
                                 void* context);

/* Every location of the database, in store order, with what its country data
 * says of the place (ZEL code, country, currency symbol and name, mains
 * frequency, wire-size system, country base, and the date and source of its
 * newest recorded rate setting when the database's history holds one), as
 * text in format "table", "csv" or "json" (NULL: "table"). ZEL_OK with *text
 * (zel_free); ZEL_NO_DATABASE; ZEL_BAD_ARGUMENT for another format. */
ZEL_API zel_status zel_location_facts(const char* cache_dir, const char* format, char** text);

/* The ZEL code of a location (name or code) into code[size]. ZEL_OK;
 * ZEL_UNKNOWN_LOCATION when the database does not list it; ZEL_NO_DATABASE;
 * ZEL_BAD_ARGUMENT when it does not fit. */
ZEL_API zel_status zel_location_code(const char* cache_dir, const char* location, char* code,
                                     size_t size);

/* The currency name and symbol of a location into name[size] and
 * symbol[size] (each "" when the database lacks it). ZEL_OK when both were
 * found; ZEL_NOT_FOUND (with an empty message) when one is missing;
 * ZEL_UNKNOWN_LOCATION; ZEL_NO_DATABASE. */
ZEL_API zel_status zel_currency(const char* cache_dir, const char* location, char* name,
                                char* symbol, size_t size);

/* Translates a standard voltage between supply frequencies ("50", "60") in
 * units "V", "KV" or "MV"; user_voltages NULL or "V1,...,V6" in kV.
 * ZEL_OK with *result; ZEL_BAD_ARGUMENT for other frequencies or units. */
ZEL_API zel_status zel_std_voltage(const char* from, const char* to, const char* units,
                                   double voltage, const char* user_voltages, double* result);

/* ---- Interchange files ------------------------------------------------- */

/* Creates the project's stores in dir (made when missing) from a project
 * interchange text; source names it in messages. Both files are replaced
 * together or not at all. ZEL_OK; ZEL_BAD_INPUT (the message names what is
 * wrong; nothing changed); ZEL_WRITE_ERROR for a project in use, a damaged
 * store in the way, or a failure after the import's commit point (the
 * message says which). */
ZEL_API zel_status zel_project_import(const char* dir, const char* json, size_t length,
                                      const char* source);
/* The project in dir as an interchange text into *json (zel_free).
 * ZEL_NO_PROJECT, ZEL_BUSY, ZEL_DAMAGED; a store that could not be written
 * back faithfully is refused (an export always imports again). */
ZEL_API zel_status zel_project_export(const char* dir, char** json);
/* The same two, file to file, for projects of any size: the file is read
 * once as it is imported and the export written as the stores are read,
 * never held whole. path "-" is the standard input (named "<stdin>" in
 * messages) or the standard output. zel_project_import_file: ZEL_BAD_INPUT
 * also for a file that cannot be read. zel_project_export_file writes the
 * file beside itself and puts it in place when whole; ZEL_BAD_ARGUMENT
 * (nothing written) for a path no output may take (a store, a directory),
 * ZEL_WRITE_ERROR when it cannot be written. To the standard output, damage
 * found part-way leaves what was written before it. */
ZEL_API zel_status zel_project_import_file(const char* dir, const char* path);
ZEL_API zel_status zel_project_export_file(const char* dir, const char* path);
/* zel_project_export and zel_project_export_file without the project's
 * history (the key "history"): the text is the project's contents alone. */
ZEL_API zel_status zel_project_export_without_history(const char* dir, char** json);
ZEL_API zel_status zel_project_export_file_without_history(const char* dir, const char* path);

/* The project's history: every committed run (relocation, scaling, import,
 * undo, redo) is an entry. zel_project_history gives the entries as a JSON
 * array, oldest first, into *json (zel_free). zel_project_undo takes back the
 * last run not undone (to < 0), or every run after entry `to`, as one
 * all-or-nothing run that is itself an entry; each value must still hold what
 * the run left, else ZEL_RUN_FAILED naming the first that does not (nothing
 * changed) unless force. zel_project_redo re-applies the first undone run (or
 * those up to entry `to`). ZEL_NOT_FOUND: nothing to take back (re-apply).
 * zel_last_run_summary then says what was done. */
ZEL_API zel_status zel_project_history(const char* dir, char** json);
ZEL_API zel_status zel_project_undo(const char* dir, long long to, int force);
ZEL_API zel_status zel_project_redo(const char* dir, long long to, int force);
/* Creates the relocation database in cache_dir from an interchange text. */
ZEL_API zel_status zel_relocdb_import(const char* cache_dir, const char* json, size_t length,
                                      const char* source);
/* The relocation database of cache_dir as an interchange text (zel_free). */
ZEL_API zel_status zel_relocdb_export(const char* cache_dir, char** json);
/* The relocation database's history of edits (import over an existing
 * database, import-table, set-rates, undo), newest first, as a JSON array of
 * objects with the keys entry, when (UTC), who, command, cells, undoes (the
 * entry an undo took back, or null) and undone (zel_free). */
ZEL_API zel_status zel_relocdb_history(const char* cache_dir, char** json);
/* The cells history entry changed, as a JSON array of objects with the keys
 * object, slot, before and after (texts, or null where there was no value)
 * (zel_free); ZEL_BAD_INPUT when there is no such entry. */
ZEL_API zel_status zel_relocdb_diff(const char* cache_dir, int entry, char** json);
/* The check of the relocation database: every slot that a relocator or cost
 * service reads and that is missing, of the wrong kind or out of range, per
 * location and card, with what the system does instead; it changes nothing.
 * The findings as text in format "table" or "json" (NULL: "table") into
 * *text (zel_free), their number into *findings (findings may be NULL), and
 * one line naming the database and counting them into *summary (zel_free;
 * summary may be NULL). ZEL_OK; ZEL_NO_DATABASE when the database cannot be
 * read; ZEL_BAD_ARGUMENT for another format. */
ZEL_API zel_status zel_relocdb_check(const char* cache_dir, const char* format, char** text,
                                     size_t* findings, char** summary);

/* Takes back the newest edit of the relocation database that is not taken
 * back yet, all or nothing, under the database's lock; the undo is an entry
 * of its own. ZEL_OK; ZEL_BAD_INPUT (nothing changed) when there is nothing
 * to take back or an object the edit left was changed since; ZEL_BUSY when
 * another edit held the database for the whole wait. */
ZEL_API zel_status zel_relocdb_undo(const char* cache_dir);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_ZEL_H_ */
