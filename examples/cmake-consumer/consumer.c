/* consumer.c: links libZEL1 through find_package(ZEL) and checks that the
 * library it runs with is the version of the package it was built against,
 * and that it reads the package's sample database. Exit status 0, else 1. */
#include <stdio.h>
#include <string.h>
#include <zel/zel.h>

static void count(const char* name, const char* code, void* context) {
  (void)name;
  (void)code;
  ++*(int*)context;
}

int main(void) {
  const char* version = zel_version();
  /* The package's version is MAJOR.MINOR; the library's may add .PATCH. */
  const size_t n = strlen(PACKAGE_VERSION);
  if (strncmp(version, PACKAGE_VERSION, n) != 0 || (version[n] != '\0' && version[n] != '.')) {
    fprintf(stderr, "consumer: library %s, package %s\n", version, PACKAGE_VERSION);
    return 1;
  }
  /* The header it was built with is of the library's major version. */
  if (strncmp(version, ZEL_VERSION_STRING, strcspn(ZEL_VERSION_STRING, ".") + 1) != 0) {
    fprintf(stderr, "consumer: library %s, header %s\n", version, ZEL_VERSION_STRING);
    return 1;
  }
  int locations = 0;
  if (zel_locations(SAMPLE_DATA_DIR, count, &locations) != ZEL_OK || locations == 0) {
    fprintf(stderr, "consumer: no locations in %s: %s\n", SAMPLE_DATA_DIR, zel_last_error());
    return 1;
  }
  char code[16];
  const zel_status status = zel_location_code(SAMPLE_DATA_DIR, "germany", code, sizeof code);
  if (status != ZEL_OK) {
    fprintf(stderr, "consumer: %s (%s)\n", zel_last_error(), zel_status_string(status));
    return 1;
  }
  printf("libZEL1 %s: %d locations in %s; GERMANY is ZEL code %s\n", version, locations,
         SAMPLE_DATA_DIR, code);
  return 0;
}
