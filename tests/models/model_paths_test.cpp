/*
 * Checks two path helpers. join_path puts the platform separator between base and name, adds none
 * when the base already ends in "/", and returns the name alone for an empty base. sibling_path
 * swaps a path's last part for a new name: a bare file name gives the name alone, and an empty
 * path or "/" gives "." joined with the name.
 */
#include "models/model_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace talvorine {
namespace {

// The separator this system joins with: "/" on Linux, "\" on Windows.
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

TEST(ModelPaths, JoinAndSiblingFollowThePlatformsRule) {
  struct Case {
    std::string base, name, joined;
  } joins[] = {
      {"C:/AI_Models", "qwen2-vl-2b", "C:/AI_Models" + kSep + "qwen2-vl-2b"},
      {"models/", "model.onnx", "models/model.onnx"},
      {"", "model.onnx", "model.onnx"},
      {"/opt/models", "bge_reranker", "/opt/models" + kSep + "bge_reranker"},
      {"मॉडल", "tokenizer.json", "मॉडल" + kSep + "tokenizer.json"},
  };
  for (const Case& c : joins) EXPECT_EQ(join_path(c.base, c.name), c.joined) << c.base;

  struct Sibling {
    std::string path, name, sibling;
  } siblings[] = {
      {"m/model.onnx", "tokenizer.json", "m" + kSep + "tokenizer.json"},
      {"model.onnx", "tokenizer.json", "tokenizer.json"},
      {"", "tokenizer.json", "." + kSep + "tokenizer.json"},
      {"/", "tokenizer.json", "." + kSep + "tokenizer.json"},
      {join_path(join_path("C:/AI_Models", "bge_reranker"), "model.onnx"), "tokenizer.json",
       join_path(join_path("C:/AI_Models", "bge_reranker"), "tokenizer.json")},
  };
  for (const Sibling& c : siblings) EXPECT_EQ(sibling_path(c.path, c.name), c.sibling) << c.path;
}

}  // namespace
}  // namespace talvorine
