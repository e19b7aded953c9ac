/*
 * Wraps an ONNX Runtime session. Loading builds options from settings, creates the session, and
 * caches the output names once. Each run then requests every output in that cached order, and
 * output_index searches the same list. Failing runtime calls become talvorine::Error through
 * check.
 */
#include "models/ort_session.h"

#include "platform/native_path.h"

namespace talvorine::ort {

Owned<OrtSessionOptions> Session::make_options(const SessionSettings& settings) {
  const OrtApi& a = api();
  OrtSessionOptions* raw_options = nullptr;
  check(a.CreateSessionOptions(&raw_options));
  // Owned at once so the options are released if a later check throws.
  Owned<OrtSessionOptions> options(raw_options);
  check(a.SetSessionGraphOptimizationLevel(options.get(),
                                           static_cast<GraphOptimizationLevel>(settings.optimization_level)));
  if (settings.intra_op_threads) check(a.SetIntraOpNumThreads(options.get(), *settings.intra_op_threads));
  return options;
}

Session Session::load(const std::string& path, const SessionSettings& settings) {
  // The temporary options live to the end of this full expression, outlasting CreateSession.
  return load(path, *make_options(settings));
}

Session Session::load(const std::string& path, const OrtSessionOptions& options) {
  const OrtApi& a = api();
  OrtSession* raw_session = nullptr;
  check(a.CreateSession(env(), path_from_utf8(path).c_str(), &options, &raw_session));
  Session s;
  // Owned before the output queries, so a failing check still releases the session.
  s.session_.reset(raw_session);

  std::size_t count = 0;
  check(a.SessionGetOutputCount(raw_session, &count));
  OrtAllocator* allocator = nullptr;
  check(a.GetAllocatorWithDefaultOptions(&allocator));
  s.output_names_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    check(a.SessionGetOutputName(raw_session, i, allocator, &name));
    s.output_names_.emplace_back(name);
    // The name is already copied into a std::string, so the runtime's buffer can be freed.
    check(a.AllocatorFree(allocator, name));
  }
  // The pointers are taken after the loop, once output_names_ will not grow, so the strings they
  // point to do not move.
  for (const std::string& name : s.output_names_) s.output_name_ptrs_.push_back(name.c_str());
  return s;
}

std::vector<Owned<OrtValue>> Session::run(std::span<const NamedInput> inputs) {
  std::vector<const char*> names;
  std::vector<const OrtValue*> values;
  names.reserve(inputs.size());
  values.reserve(inputs.size());
  for (const NamedInput& in : inputs) {
    names.push_back(in.name);
    values.push_back(in.value);
  }
  // One null slot per output lets the runtime allocate each result; wrapping them afterwards
  // releases every value.
  std::vector<OrtValue*> raw(output_name_ptrs_.size(), nullptr);
  check(api().Run(session_.get(), nullptr, names.data(), values.data(), values.size(), output_name_ptrs_.data(),
                  output_name_ptrs_.size(), raw.data()));
  std::vector<Owned<OrtValue>> outputs;
  outputs.reserve(raw.size());
  for (OrtValue* v : raw) outputs.emplace_back(v);
  return outputs;
}

std::optional<std::size_t> Session::output_index(std::string_view name) const {
  for (std::size_t i = 0; i < output_names_.size(); ++i) {
    if (output_names_[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace talvorine::ort
