// Exec to first frame: the game (as shipped, from the repository root, sound
// on OpenAL's null back end) against its peer, a bare SDL2 + GLEW window
// (barewindow), started in turn, the order alternating. A preloaded shim
// ends each program at its first presented frame and writes the time of it. Each iteration starts
// both; the counters are the medians and their ratio, and each pair is
// printed with the load average beside it.
#include <benchmark/benchmark.h>

#include <spawn.h>    // posix_spawn
#include <sys/wait.h> // waitpid
#include <time.h>     // clock_gettime

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
long long Now()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::string LoadAverage()
{
  std::ifstream file("/proc/loadavg");
  std::string one;
  file >> one;
  return one;
}

// Milliseconds from the spawn to the program's first frame; negative when
// it never presented one.
double StartToFirstFrame(const char* program)
{
  const std::string mark = std::string(MOPRA_BENCH_DIR) + "/firstframe.txt";
  std::remove(mark.c_str());
  std::vector<std::string> settings = {"LD_PRELOAD=" MOPRA_FIRSTFRAME, "FIRSTFRAME_FILE=" + mark,
                                       "ALSOFT_DRIVERS=null"};
  std::vector<char*> env;
  for (std::string& entry : settings)
    env.push_back(&entry[0]);
  for (char** at = environ; *at; at++)
    env.push_back(*at);
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), nullptr};
  // The game starts in the folder that holds resources/.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, MOPRA_SOURCE_DIR);
  long long start = Now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream file(mark);
  long long frame = 0;
  if (!(file >> frame))
    return -1.0;
  return (double)(frame - start) / 1e6;
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void StartAgainstBareWindow(benchmark::State& state)
{
  std::vector<double> bare, game;
  for (auto _ : state)
  {
    // The order alternates, so neither program always starts on the caches
    // the other one warmed.
    bool bareFirst = bare.size() % 2 == 0;
    double b = 0.0;
    double g = 0.0;
    if (bareFirst)
    {
      b = StartToFirstFrame(MOPRA_BAREWINDOW);
      g = StartToFirstFrame(MOPRA_GAME);
    }
    else
    {
      g = StartToFirstFrame(MOPRA_GAME);
      b = StartToFirstFrame(MOPRA_BAREWINDOW);
    }
    if (b <= 0.0 || g <= 0.0)
    {
      state.SkipWithError("a program presented no frame");
      return;
    }
    bare.push_back(b);
    game.push_back(g);
    std::fprintf(stderr, "pair %zu (%s first): bare %.1f ms, game %.1f ms, ratio %.2f, load %s\n", bare.size(),
                 bareFirst ? "bare" : "game", b, g, g / b, LoadAverage().c_str());
    state.SetIterationTime((b + g) / 1000.0);
  }
  state.counters["bare_ms"] = Median(bare);
  state.counters["game_ms"] = Median(game);
  state.counters["ratio"] = Median(game) / Median(bare);
}
} // namespace

BENCHMARK(StartAgainstBareWindow)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
