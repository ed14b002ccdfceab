// Host services: the host log lines, messages, the installation setting and the
// progress display's rendering.
#include "host/services.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/host_log.h"
#include "host/platform/message_box.h"
#include "host/progress_display.h"
#include "host/system_constants.h"
#include "support/environment.h"
#include "support/test_support.h"

namespace {

using zel_test::RecordingHost;
using zel_test::TempDir;
using Lines = std::vector<std::string>;

// RecordingHost collects one JSON line for each call in the order the calls are made, so the
// comparison checks the order of the lines as well as their fields.
TEST(HostLogTest, EveryServiceCallHasItsLine) {
  RecordingHost host;
  status_init("Relocation: Completed", 0, 0);
  // A null text is logged as JSON null, which keeps it apart from an empty string.
  status_write(100, 2, nullptr);
  status_write(45, 3, "GELEC card");
  status_write_simple("Working");
  // The return value counts the formatted text as printf does: 62 characters with MARS in place of
  // %s, plus the newline, make 63.
  EXPECT_EQ(m_printf("Unable to determine the country code for %s in relocation DB\n", "MARS"), 63);
  MessageBoxA(nullptr, "Check the rates", "Relocation", MB_ICONWARNING);
  MessageBoxA(nullptr, "Done", "Relocation", MB_OK);
  status_close();
  EXPECT_EQ(
      host.lines(),
      (Lines{
          R"({"call":"status_init","title":"Relocation: Completed"})",
          R"({"call":"status_write","percent":100,"line":2,"text":null})",
          R"({"call":"status_write","percent":45,"line":3,"text":"GELEC card"})",
          R"({"call":"status_write_simple","text":"Working"})",
          R"({"call":"m_printf","text":"Unable to determine the country code for MARS in relocation DB\n"})",
          R"({"call":"MessageBoxA","text":"Check the rates","title":"Relocation","style":"warning"})",
          R"({"call":"MessageBoxA","text":"Done","title":"Relocation","style":"ok"})",
          R"({"call":"status_close"})"}));
}

TEST(HostLogTest, TextsAreValidJsonWhateverTheirBytes) {
  // Each case pairs raw bytes with the quoted JSON expected for them. The control-byte literal is
  // split after \x01 because the hex escape would otherwise swallow the b and e of bell. Its
  // length of 9 counts both control bytes.
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {"quote \" backslash \\ tab \t cr \r", R"("quote \" backslash \\ tab \t cr \r")"},
      {std::string("nul\x01"
                   "bell\x07",
                   9),
       R"("nul\u0001bell\u0007")"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // valid UTF-8 kept
      {"caf\xE9", R"("caf\u00e9")"},                                 // Latin-1 byte escaped
      {"\xC3", R"("\u00c3")"},                                       // cut sequence
      {"\xC0\xAF", R"("\u00c0\u00af")"},                             // overlong form
      {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},                   // surrogate
  };
  for (const auto& c : cases) {
    const std::string quoted = zu::JsonQuote8Bit(c.text);
    EXPECT_EQ(quoted, c.quoted);
    // The parser's verdict is a second check: a wrong expectation in the table could match the
    // output, but invalid JSON would still fail here.
    EXPECT_TRUE(nlohmann::json::accept(quoted)) << quoted;
  }
  RecordingHost host;
  m_printf("%s", "R\xE9sultat");
  ASSERT_EQ(host.lines().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(host.lines()[0])["text"], "R\xC3\xA9sultat");
}

TEST(HostLogTest, FileGetsLinesAppendedInOrder) {
  TempDir dir;
  const std::string path = dir / "host.jsonl";
  // The file starts with a line of its own, so opening it as a log must append; truncating it
  // would lose this line.
  zel_test::WriteFile(path, "{\"call\":\"earlier\"}\n");
  ASSERT_TRUE(zu::SetHostLogFile(path));
  // Quiet mode keeps the message off standard error but not out of the log file, as the content
  // compared below shows.
  zu::SetQuietHost(true);
  m_printf("one %d", 1);
  status_close();
  zu::SetQuietHost(false);
  // This ends the logging, so the m_printf that follows adds no line to the file.
  ASSERT_TRUE(zu::SetHostLogFile(""));
  m_printf("%s", "");  // not logged any more
  EXPECT_EQ(zel_test::ReadFile(path),
            "{\"call\":\"earlier\"}\n"
            "{\"call\":\"m_printf\",\"text\":\"one 1\"}\n"
            "{\"call\":\"status_close\"}\n");
  // A missing folder is not created for the log; the call reports failure instead.
  EXPECT_FALSE(zu::SetHostLogFile(dir / "missing-folder/host.jsonl"));
}

// A printed message without a line end gets one before the next message, so "Invalid GELEC" does
// not run into the warning. A box becomes one line of title and text, with "warning: " in front
// for the warning icon.
TEST(ServicesTest, MessagesGoToStandardErrorUnlessQuiet) {
  ::testing::internal::CaptureStderr();
  m_printf("Relocation not executed.%s", "\n");
  m_printf("Invalid GELEC");
  MessageBoxA(nullptr, "Rates missing", "Currency", MB_ICONWARNING);
  MessageBoxA(nullptr, "All done", "Relocation", MB_OK);
  zu::SetQuietHost(true);
  m_printf("hidden\n");
  zu::SetQuietHost(false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Relocation not executed.\nInvalid GELEC\nwarning: Currency: Rates "
            "missing\nRelocation: All done\n");
}

TEST(ServicesTest, ASinkGetsEachMessageAsTheSystemWordsItWithItsKind) {
  std::vector<zu::HostMessage> seen;
  // The sink holds a reference to seen, so it has to be removed before seen goes out of scope.
  zu::SetMessageSink([&seen](const zu::HostMessage& message) { seen.push_back(message); });
  ::testing::internal::CaptureStderr();
  m_printf("Relocation not executed.%s", "\n");
  m_printf("Invalid GELEC");
  MessageBoxA(nullptr, "Rates missing", "Currency", MB_ICONWARNING);
  MessageBoxA(nullptr, "All done", "Relocation", MB_OK);
  MessageBoxA(nullptr, "No data", "ZEL", MB_ICONERROR);
  // Null text and title reach the sink as empty strings, so a sink needs no null check.
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  zu::SetMessageSink(nullptr);
  // While a sink is set it takes the messages instead of standard error. It also gets printed text
  // unchanged: no newline is added to "Invalid GELEC", unlike on standard error.
  EXPECT_EQ(shown, "");
  using Kind = zu::HostMessageKind;
  const struct {
    Kind kind;
    const char* title;
    const char* text;
  } expected[] = {{Kind::kPrintf, "", "Relocation not executed.\n"},
                  {Kind::kPrintf, "", "Invalid GELEC"},
                  {Kind::kWarningBox, "Currency", "Rates missing"},
                  {Kind::kBox, "Relocation", "All done"},
                  {Kind::kErrorBox, "ZEL", "No data"},
                  {Kind::kBox, "", ""}};
  // The loop indexes expected with the positions of seen, so a size mismatch has to stop the test
  // here.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].title, expected[i].title);
    EXPECT_EQ(seen[i].text, expected[i].text);
  }
}

// Where the platform has no desktop box, a host that asks for boxes still
// gets every message through its sink, and a printed message is never a box.
TEST(ServicesTest, WithoutADesktopBoxesAskedForStillReachTheSink) {
  if (zu::DesktopMessageBoxes()) GTEST_SKIP() << "this platform would show a real box";
  std::vector<zu::HostMessage> seen;
  zu::SetMessageSink([&seen](const zu::HostMessage& message) { seen.push_back(message); });
  zu::SetMessageBoxes(true);
  MessageBoxA(nullptr, "Rates missing", "Currency", MB_ICONWARNING);
  m_printf("Invalid GELEC");
  zu::SetMessageBoxes(false);
  zu::SetMessageSink(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, zu::HostMessageKind::kWarningBox);
  EXPECT_EQ(seen[0].text, "Rates missing");
  EXPECT_EQ(seen[1].kind, zu::HostMessageKind::kPrintf);
}

// Each newline or carriage return turns into one blank in place, so the length stays the same and
// the final "\r\n" leaves two blanks. A null pointer is accepted.
TEST(ServicesTest, ReplaceNewlineWithBlank) {
  char text[] = "\nline one\nline two\r\n";
  replace_newline_withblank(text);
  EXPECT_STREQ(text, " line one line two  ");
  replace_newline_withblank(nullptr);
}

class InstallDirTest : public ::testing::Test {
 protected:
  // The override and the environment variable belong to the whole process, so both are cleared
  // lest they leak into later tests.
  void TearDown() override {
    zu::SetCacheDirOverride("");
    zel_test::UnsetEnvironment("ZEL_SYSTEM_CACHE_DIR");
  }
  static std::string SystemCacheDir() {
    // The junk content makes a call that reports success without writing the buffer show up in the
    // comparison.
    char buffer[kTextSize] = "junk";
    EXPECT_EQ(UVERegGetInstallDir("SystemCacheDir", buffer, sizeof buffer), 1);
    return buffer;
  }
};

TEST_F(InstallDirTest, OverrideThenEnvironmentThenSampleData) {
  zel_test::UnsetEnvironment("ZEL_SYSTEM_CACHE_DIR");
  EXPECT_EQ(SystemCacheDir(), zu::SampleDataDir());
  // The equality above would also hold for two empty strings; this rules that out.
  EXPECT_FALSE(std::string(zu::SampleDataDir()).empty());
  zel_test::SetEnvironment("ZEL_SYSTEM_CACHE_DIR", "/from/environment");
  EXPECT_EQ(SystemCacheDir(), "/from/environment");
  zu::SetCacheDirOverride("/from/option");
  EXPECT_EQ(SystemCacheDir(), "/from/option");
  zu::SetCacheDirOverride("");
  EXPECT_EQ(SystemCacheDir(), "/from/environment");
}

TEST_F(InstallDirTest, UnknownSettingAndSmallBuffer) {
  char buffer[kTextSize] = "junk";
  EXPECT_EQ(UVERegGetInstallDir("ProgramDir", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  zu::SetCacheDirOverride("/a/long/directory");
  // Six bytes hold five characters and the terminator, so "/a/long/directory" is cut to "/a/lo". A
  // cut path still counts as success, so callers cannot detect it from the return value.
  char small[6] = "";
  EXPECT_EQ(UVERegGetInstallDir("SystemCacheDir", small, sizeof small), 1);
  EXPECT_STREQ(small, "/a/lo");
  EXPECT_EQ(UVERegGetInstallDir("SystemCacheDir", nullptr, 10), 0);
}

TEST(ProgressDisplayTest, LinesShowBarPercentAndTexts) {
  // The bar has 30 cells, so 50 percent fills 15 of them. The newline inside the third text must
  // become a blank, or the block would take one more row than the redraw counts.
  zu::ProgressState state{"Relocation: In Progress", 50, "Cards", "GELEC\ncard", "Voltages"};
  EXPECT_EQ(zu::RenderProgressLines(state, 80),
            (Lines{"Relocation: In Progress", "[###############...............]  50% Cards",
                   "GELEC card", "Voltages"}));
  state.percent = 140;  // the bar never overflows
  EXPECT_EQ(zu::RenderProgressLines(state, 80)[1], "[##############################] 100% Cards");
  state.percent = -5;
  state.heading = std::string(100, 'H');
  // At width 40 the bar takes 32 columns, the percentage field 5 and a blank 1, which leaves room
  // for two of the hundred H. The percentage of -5 is raised to 0.
  const Lines narrow = zu::RenderProgressLines(state, 40);
  EXPECT_EQ(narrow[1], "[..............................]   0% HH");
  EXPECT_EQ(narrow[0], "Relocation: In Progress");
}

// The second argument is the number of lines drawn before: the cursor first goes up that far, then
// each line is erased and rewritten. The closing erase to the end of the screen removes leftovers
// when a block shrinks, as from four lines to one.
TEST(ProgressDisplayTest, FramesRedrawInPlaceAndClear) {
  EXPECT_EQ(zu::RenderProgressFrame({"a", "b"}, 0), "\r\x1b[2Ka\n\r\x1b[2Kb\n\x1b[J");
  EXPECT_EQ(zu::RenderProgressFrame({"a"}, 4), "\x1b[4A\r\x1b[2Ka\n\x1b[J");
  EXPECT_EQ(zu::RenderProgressClear(4), "\x1b[4A\r\x1b[J");
  EXPECT_EQ(zu::RenderProgressClear(0), "");
}

TEST(ProgressDisplayTest, NothingButMessagesWhenNotATerminal) {
  ::testing::internal::CaptureStderr();  // a pipe, not a terminal
  status_init("Relocation", 0, 0);
  status_write(10, 2, "Heading");
  m_printf("message\n");
  status_write_simple("simple");
  status_close();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "message\n");
}

#ifndef _WIN32
// Standard error on a pseudo-terminal for the scope; Output() gives what was
// drawn on it.
class StandardErrorOnTerminal {
 public:
  StandardErrorOnTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);  // bytes as written, no line-end translation
    tcsetattr(slave_, TCSANOW, &raw);
    // Without this the read loop in Output would block once everything drawn has been read.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // Text still buffered belongs to the old standard error, so it is flushed before the
    // descriptor is switched.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(slave_, STDERR_FILENO);
    setenv("TERM", "xterm", 1);
  }
  // Pending text is flushed to the terminal before the saved descriptor returns, so it does not
  // end up on the real standard error. Where the setup failed, saved_ is still -1 and nothing is
  // restored.
  ~StandardErrorOnTerminal() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return saved_ >= 0; }
  // Reading drains the terminal, so a second call would give just what was written since the
  // first.
  std::string Output() {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  int master_ = -1, slave_ = -1, saved_ = -1;
};

#endif

TEST(ProgressDisplayTest, TerminalBlockKeepsMessagesAboveIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the block is drawn on a pseudo-terminal, which Windows has not";
#else
  StandardErrorOnTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal available";
  m_printf("Relocation not executed.");
  status_init("Relocation", 0, 0);
  status_write(50, 2, "Cards");
  // A message while the block is shown takes three steps: clear the four lines, print the message,
  // and draw the block anew below it with no lines to go up.
  m_printf("message\n");
  status_close();
  const std::string output = terminal.Output();

  // The block is four lines high even when the last two are empty, which is why redraws and clears
  // go up by 4.
  const auto frame = [](const std::string& bar, int previous) {
    return zu::RenderProgressFrame({"Relocation", bar, "", ""}, previous);
  };
  const std::string empty_bar = "[..............................]   0% ";
  const std::string half_bar = "[###############...............]  50% Cards";
  // The message that did not end its line keeps it: the block starts below.
  EXPECT_EQ(output, "Relocation not executed.\n" + frame(empty_bar, 0) + frame(half_bar, 4) +
                        zu::RenderProgressClear(4) + "message\n" + frame(half_bar, 0) +
                        zu::RenderProgressClear(4));
#endif
}

}  // namespace
