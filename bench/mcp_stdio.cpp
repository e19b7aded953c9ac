// The MCP server under load, from one client over pipes, plus its in-process
// steps. The server is `talvorine-terminal mcp` next to this build, or any
// command in TALVORINE_MCP_SERVER (run with /bin/sh), e.g. the SDK's own
// stdio server:  TALVORINE_MCP_SERVER="node bench/mcp_reference_server.mjs"
//
//   McpPipelined   requests written back to back while responses are read
//                  (items_per_second = tools/call requests per second)
//   McpOneAtATime  each request sent after the previous response arrived
//                  (p50_us / p99_us = round-trip percentiles)
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/mcp_tools.h"

namespace {

using talvorine::Json;

std::string call_line(long id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"financial_get_stock_dossier","arguments":{"symbol":"RELIANCE"}}})"
         "\n";
}

std::string server_command() {
  if (const char* cmd = std::getenv("TALVORINE_MCP_SERVER")) return cmd;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw std::runtime_error("cannot locate the build");
  std::string dir(self, static_cast<std::size_t>(n));
  dir.resize(dir.rfind('/'));
  return "'" + dir + "/../src/talvorine-terminal' mcp";
}

// One server process with its standard input and output as pipes.
class Server {
 public:
  Server() {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) throw std::runtime_error("pipe");
    std::string cmd = "exec " + server_command() + " 2>/dev/null";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    send(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
        "\n");
    await_lines(1);
    send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
         "\n");
  }
  // End of input ends the server.
  ~Server() {
    close(to_);
    while (read(from_, buf_, sizeof buf_) > 0) {
    }
    close(from_);
    waitpid(pid_, nullptr, 0);
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(to_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("server input closed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Reads until `count` more response lines have arrived.
  void await_lines(long count) {
    while (count > 0) {
      ssize_t n = read(from_, buf_, sizeof buf_);
      if (n <= 0) throw std::runtime_error("server output ended");
      for (const char* p = buf_; (p = static_cast<const char*>(std::memchr(p, '\n', buf_ + n - p))); ++p) {
        --count;
      }
    }
  }

 private:
  pid_t pid_;
  int to_, from_;
  char buf_[1 << 16];
};

void McpPipelined(benchmark::State& state) {
  const long batch = state.range(0);
  std::string payload;
  for (long i = 0; i < batch; ++i) payload += call_line(i + 1);
  Server server;
  for (auto _ : state) {
    std::thread writer([&] { server.send(payload); });
    server.await_lines(batch);
    writer.join();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(McpPipelined)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);

void McpOneAtATime(benchmark::State& state) {
  Server server;
  std::string line = call_line(7);
  std::vector<double> us;
  for (int i = 0; i < 1000; ++i) {  // warm-up
    server.send(line);
    server.await_lines(1);
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    server.send(line);
    server.await_lines(1);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  auto pct = [&](double p) { return us[std::min(us.size() - 1, static_cast<std::size_t>(p * us.size()))]; };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["p999_us"] = pct(0.999);
}
BENCHMARK(McpOneAtATime)->Iterations(50000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The steps of one tools/call inside the server.
void McpParseRequest(benchmark::State& state) {
  std::string line = call_line(12345);
  line.pop_back();
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::parse_request(line));
}
BENCHMARK(McpParseRequest);

void McpHandleToolsCall(benchmark::State& state) {
  std::string line = call_line(12345);
  talvorine::JsonRpcRequest request = *talvorine::parse_request(line);
  for (auto _ : state) benchmark::DoNotOptimize(talvorine::handle_request(request));
}
BENCHMARK(McpHandleToolsCall);

void McpAppendResponse(benchmark::State& state) {
  talvorine::JsonRpcResponse response = talvorine::handle_request(*talvorine::parse_request(call_line(12345)));
  std::string out;
  for (auto _ : state) {
    out.clear();
    talvorine::append_response(out, response);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(McpAppendResponse);

}  // namespace
