// An inference session loaded from a model file, and named runs on it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/ort_api.h"

namespace talvorine::ort {

struct SessionSettings {
  // Graph optimisation level as the runtime numbers it (3: basic, extended
  // and layout optimisations).
  int optimization_level = 3;
  // Intra-op thread count; the runtime's default when absent.
  std::optional<int> intra_op_threads;
};

// A named input of a run. The value is borrowed for the duration of the run.
struct NamedInput {
  const char* name;
  const OrtValue* value;
};

class Session {
 public:
  // Loads the model at `path`. Throws talvorine::Error with the runtime's message.
  static Session load(const std::string& path, const SessionSettings& settings = {});
  // The same in two steps, for callers that treat a failure to build the
  // options differently from a failure to load the model.
  static Owned<OrtSessionOptions> make_options(const SessionSettings& settings);
  static Session load(const std::string& path, const OrtSessionOptions& options);

  // Runs the graph and returns every output, in the order of output_names().
  // Throws talvorine::Error with the runtime's message.
  std::vector<Owned<OrtValue>> run(std::span<const NamedInput> inputs);

  const std::vector<std::string>& output_names() const { return output_names_; }
  // Index of the output called `name`, if the graph has one.
  std::optional<std::size_t> output_index(std::string_view name) const;

 private:
  Owned<OrtSession> session_;
  std::vector<std::string> output_names_;
  std::vector<const char*> output_name_ptrs_;
};

}  // namespace talvorine::ort
