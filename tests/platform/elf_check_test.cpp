// Which files may be handed to the dynamic loader: a copy of the real ONNX
// Runtime cut short in each of its regions, a small hand-made library with
// one field wrong at a time, and files that are no library at all.
#include "platform/elf_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "support/model_fixtures.h"
#include "support/process.h"

namespace talvorine {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDir;

template <class T>
T read_struct(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Where the real runtime's regions end: its ELF header, program headers, and
// each segment that holds bytes of the file.
struct Layout {
  std::uint64_t headers_end = 0;
  std::vector<std::uint64_t> segment_ends;
};

Layout layout_of(const std::string& library) {
  const auto header = read_struct<ElfW(Ehdr)>(library, 0);
  Layout l;
  l.headers_end = header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const auto s = read_struct<ElfW(Phdr)>(library, header.e_phoff + i * sizeof(ElfW(Phdr)));
    l.segment_ends.push_back(s.p_offset + s.p_filesz);
  }
  return l;
}

TEST(ElfLibraryProblem, ACopyCutShortAnywhereItsSegmentsNeedIsRefused) {
  const std::string library = testing::read_file(TALVORINE_ORT_LIBRARY_PATH);
  const Layout layout = layout_of(library);
  std::uint64_t last_end = 0;
  for (std::uint64_t end : layout.segment_ends) last_end = std::max(last_end, end);
  ASSERT_LT(last_end, library.size()) << "the section headers follow the segments";
  ASSERT_GT(library.size(), std::size_t{4} << 20);

  struct Case {
    std::uint64_t cut;
    std::string problem;  // a part of the reason; empty: loadable
  };
  const Case cases[] = {
      {0, "not an ELF file"},
      {3, "not an ELF file"},
      {40, "truncated: the ELF header (64 bytes at offset 0)"},
      {layout.headers_end - 1, "truncated: the program header table"},
      {layout.headers_end, "truncated: segment 0 "},
      {1 << 10, "truncated: segment 0 "},
      {64 << 10, "truncated: segment 0 "},
      {2 << 20, "truncated: segment 1 "},
      {library.size() / 2, "truncated: segment 1 "},
      {last_end - 1, "truncated: segment 3 "},
      // Only the section headers and names are missing: the loader never reads them.
      {last_end, ""},
      {library.size(), ""},
  };
  ScratchDir dir;
  const std::string path = dir.file("libonnxruntime.so.1");
  for (const Case& c : cases) {
    SCOPED_TRACE("cut at " + std::to_string(c.cut));
    testing::write_file(path, library.substr(0, c.cut));
    const std::string problem = elf_library_problem(path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem));
    }
    if (c.problem.starts_with("truncated")) {
      EXPECT_THAT(problem, HasSubstr("runs past the end of the file (" + std::to_string(c.cut) + " bytes)"));
    }
  }
}

// A shared object of one loadable segment that covers the whole file.
struct TinyLibrary {
  ElfW(Ehdr) header{};
  ElfW(Phdr) segment{};

  TinyLibrary() {
    // Class, byte order and machine as in a library this program can load.
    std::string real(sizeof header, '\0');
    std::ifstream(TALVORINE_ORT_LIBRARY_PATH, std::ios::binary).read(real.data(), sizeof header);
    const auto self = read_struct<ElfW(Ehdr)>(real, 0);
    std::memcpy(header.e_ident, self.e_ident, EI_NIDENT);
    header.e_type = ET_DYN;
    header.e_machine = self.e_machine;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof segment;
    header.e_phnum = 1;
    segment.p_type = PT_LOAD;
    segment.p_filesz = segment.p_memsz = sizeof header + sizeof segment;
  }
  std::string bytes() const {
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(reinterpret_cast<const char*>(&segment), sizeof segment);
    return out;
  }
};

TEST(ElfLibraryProblem, EachHeaderFieldTheLoaderReliesOnIsChecked) {
  constexpr auto kFar = std::numeric_limits<std::uint64_t>::max() - 15;
  struct Case {
    const char* name;
    std::function<void(TinyLibrary&)> change;
    std::string problem;
  };
  const Case cases[] = {
      {"as made", [](TinyLibrary&) {}, ""},
      {"32-bit", [](TinyLibrary& t) { t.header.e_ident[EI_CLASS] = ELFCLASS32; }, "built for another kind of machine"},
      {"other byte order", [](TinyLibrary& t) { t.header.e_ident[EI_DATA] = ELFDATA2MSB; },
       "built for another kind of machine"},
      {"other machine", [](TinyLibrary& t) { t.header.e_machine = EM_RISCV; }, "built for another kind of machine"},
      {"an executable", [](TinyLibrary& t) { t.header.e_type = ET_EXEC; }, "not a shared library"},
      {"no program headers", [](TinyLibrary& t) { t.header.e_phnum = 0; }, "malformed program header table"},
      {"other entry size", [](TinyLibrary& t) { t.header.e_phentsize = 32; }, "malformed program header table"},
      {"headers past the end", [](TinyLibrary& t) { t.header.e_phnum = 2; }, "truncated: the program header table"},
      // Offset and size that wrap around to a range inside the file when added.
      {"headers far away", [](TinyLibrary& t) { t.header.e_phoff = kFar; }, "truncated: the program header table"},
      {"segment past the end", [](TinyLibrary& t) { t.segment.p_filesz += 1; }, "truncated: segment 0 "},
      {"segment far away",
       [](TinyLibrary& t) {
         t.segment.p_offset = kFar;
         t.segment.p_filesz = 32;
       },
       "truncated: segment 0 "},
      // The loader still clears the rest of the page such a segment starts in.
      {"empty segment past the end",
       [](TinyLibrary& t) {
         t.segment.p_offset = 1 << 20;
         t.segment.p_filesz = 0;
       },
       "truncated: segment 0 "},
      {"empty segment", [](TinyLibrary& t) { t.segment.p_filesz = 0; }, ""},
  };
  ScratchDir dir;
  const std::string path = dir.file("libtiny.so");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyLibrary tiny;
    c.change(tiny);
    testing::write_file(path, tiny.bytes());
    const std::string problem = elf_library_problem(path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem));
    }
  }
}

// None of these is opened in a way that could block or be mistaken for a library.
TEST(ElfLibraryProblem, WhatIsNoLibraryFileIsRefusedWithoutBlocking) {
  ScratchDir dir;
  testing::write_file(dir.file("text.so"), "INPUT(-lc)\n");
  std::filesystem::create_directory(dir.file("directory.so"));
  ASSERT_EQ(::mkfifo(dir.file("fifo.so").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.file("fifo.so"), dir.file("link-to-fifo.so"));
  struct Case {
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"text.so", "not an ELF file"},
      {"directory.so", "not a regular file"},
      {"fifo.so", "not a regular file"},
      {"link-to-fifo.so", "not a regular file"},
      {"missing.so", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(elf_library_problem(dir.file(c.file)), c.problem);
  }
}

}  // namespace
}  // namespace talvorine
