// Cold start to the first painted frame: the app against the minimal Qt program that
// draws the same frame (first_frame), offscreen, the runs of the two interleaved (app
// first in one round, the reference first in the next).
//
// Each run is timed from just before the process is spawned to the mark it writes at the
// end of its first paint (platform/marks.h, through a pipe on descriptor 3), not to its
// exit; the process ends right after that paint and its peak resident memory is taken
// from wait4. The figures are medians of the runs, with the lowest and highest; the marks
// on the way (main, first picture decoded, first text laid out, the home screen built,
// the window opened) make the start-up profile.
//
//   build/bench/cold_start [--runs N] [--config FILE] [--app FILE] [--reference FILE]
//                                                            bench/startup.sh
// The app is started with --config FILE, or $VARNELLE_CONFIG, when one is given. --app and
// --reference start other programs in place of this build's (a copy of an earlier build's
// app, to measure a change side by side with it).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// The 1-minute load average of the machine; -1 when it cannot be read.
double loadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Run {
  std::map<std::string, double> marksMs;  // from the spawn
  double peakMiB = 0;
  bool ok = false;
};

Run runOnce(const std::vector<std::string>& args) {
  Run r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("ENGINE_MARKS_FD=3");
  env.emplace_back("VARNELLE_QUIT_AFTER_FIRST_FRAME=1");
  if (!std::getenv("QT_QPA_PLATFORM")) env.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end first: it may be descriptor 3 itself.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  if (fds[1] != 3) posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const long long t0 = nowNs();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return r;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peakMiB = double(usage.ru_maxrss) / 1024;
  std::istringstream lines(text);
  std::string name;
  long long at = 0;
  while (lines >> name >> at) r.marksMs[name] = double(at - t0) / 1e6;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.marksMs.count("paint");
  return r;
}

struct Stat {
  double median = 0, low = 0, high = 0;
};
Stat summary(std::vector<double> v) {
  Stat s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.low = v.front();
  s.high = v.back();
  return s;
}

Stat markStat(const std::vector<Run>& runs, const std::string& mark) {
  std::vector<double> v;
  for (const Run& r : runs)
    if (auto it = r.marksMs.find(mark); it != r.marksMs.end()) v.push_back(it->second);
  return summary(v);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  std::string config = std::getenv("VARNELLE_CONFIG") ? std::getenv("VARNELLE_CONFIG") : "";
  const std::string build = VARNELLE_BUILD_DIR;
  std::string appProgram = build + "/varnelle", referenceProgram = build + "/bench/first_frame";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--config" && i + 1 < argc)
      config = argv[++i];
    else if (a == "--app" && i + 1 < argc)
      appProgram = argv[++i];
    else if (a == "--reference" && i + 1 < argc)
      referenceProgram = argv[++i];
    else {
      std::fprintf(stderr, "usage: cold_start [--runs N] [--config FILE] [--app FILE] [--reference FILE]\n");
      return 2;
    }
  }
  char work[] = "/tmp/varnelle-cold-start-XXXXXX";
  if (!mkdtemp(work)) return 1;
  std::vector<std::string> app{appProgram, "--documents", std::string(work) + "/documents", "--temporary",
                               std::string(work) + "/temporary"};
  if (!config.empty()) app.insert(app.end(), {"--config", config});
  const std::vector<std::string> reference{referenceProgram};

  // The first start copies the word database: measure the later starts a user sees.
  if (!runOnce(app).ok || !runOnce(reference).ok) {
    std::fprintf(stderr, "cold_start: the app or the reference did not draw its first frame\n");
    return 1;
  }
  for (int i = 0; i < 2; ++i) runOnce(app), runOnce(reference);
  std::vector<Run> appRuns, refRuns;
  std::vector<double> loads;  // the machine's load (1-minute average) before each round
  for (int i = 0; i < runs; ++i) {
    loads.push_back(loadAverage());
    const bool appFirst = i % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool isApp = (side == 0) == appFirst;
      Run r = runOnce(isApp ? app : reference);
      if (!r.ok) {
        std::fprintf(stderr, "cold_start: a run of the %s failed\n", isApp ? "app" : "reference");
        return 1;
      }
      (isApp ? appRuns : refRuns).push_back(r);
    }
  }
  std::string rm = std::string("rm -rf '") + work + "'";
  (void)!std::system(rm.c_str());

  auto peaks = [](const std::vector<Run>& rs) {
    std::vector<double> v;
    for (const Run& r : rs) v.push_back(r.peakMiB);
    return summary(v);
  };
  const Stat appPaint = markStat(appRuns, "paint"), refPaint = markStat(refRuns, "paint");
  const Stat appPeak = peaks(appRuns), refPeak = peaks(refRuns);
  std::printf("cold start to the end of the first paint (home screen), offscreen, %d interleaved runs each\n", runs);
  std::printf("%-26s%10s%18s%12s%18s\n", "", "ms", "(low-high)", "peak MiB", "(low-high)");
  std::printf("%-26s%10.1f%10.1f-%-7.1f%12.1f%10.1f-%-7.1f\n", "varnelle", appPaint.median, appPaint.low, appPaint.high,
              appPeak.median, appPeak.low, appPeak.high);
  std::printf("%-26s%10.1f%10.1f-%-7.1f%12.1f%10.1f-%-7.1f\n", "reference (first_frame)", refPaint.median, refPaint.low,
              refPaint.high, refPeak.median, refPeak.low, refPeak.high);
  std::printf("%-26s%10.2f%30.2f\n", "ratio (medians)", appPaint.median / refPaint.median,
              appPeak.median / refPeak.median);
  std::printf("load before each round:");
  for (double l : loads) std::printf(" %.1f", l);
  std::printf("\n\nstart-up profile, ms from the spawn, medians\n");
  std::printf("%-44s%10s%12s\n", "mark", "varnelle", "reference");
  const char* const marks[][2] = {{"main", "main() entered"},
                                  {"picture", "first picture decoded"},
                                  {"text", "first text laid out"},
                                  {"started", "start routine done, event loop next"},
                                  {"home-build", "home screen build begins"},
                                  {"home-built", "home screen built"},
                                  {"window", "window opened (first screen stands)"},
                                  {"paint", "first paint done"}};
  for (const auto& m : marks) {
    const Stat a = markStat(appRuns, m[0]), r = markStat(refRuns, m[0]);
    auto cell = [](const std::vector<Run>& rs, const char* name, double v) {
      const bool any = std::any_of(rs.begin(), rs.end(), [&](const Run& r) { return r.marksMs.count(name) > 0; });
      char out[32];
      if (any)
        std::snprintf(out, sizeof out, "%.1f", v);
      else
        std::snprintf(out, sizeof out, "-");
      return std::string(out);
    };
    std::printf("%-44s%10s%12s\n", m[1], cell(appRuns, m[0], a.median).c_str(), cell(refRuns, m[0], r.median).c_str());
  }
  return 0;
}
