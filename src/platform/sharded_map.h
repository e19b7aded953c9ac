// A concurrent hash map split into 64 independently locked shards.
//
// Each operation locks only the shard that holds its key (readers share the
// lock); lookups return copies, so no reference into the map escapes a lock.
// Walks (keys, for_each, size) lock one shard at a time: they see each shard
// consistently but not the whole map at a single instant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/shared_mutex.h"

namespace talvorine {

template <class K, class V, class Hash = std::hash<K>>
class ShardedMap {
 public:
  static constexpr std::size_t kShards = 64;

  // Reserves room for about `capacity` entries, spread over the shards.
  explicit ShardedMap(std::size_t capacity = 0) {
    const std::size_t per_shard = capacity / kShards + (capacity % kShards != 0);
    for (auto& shard : shards_) shard.map.reserve(per_shard);
  }

  // A copy of the value stored under `key`.
  std::optional<V> get(const K& key) const {
    const Shard& shard = shard_for(key);
    std::shared_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end()) return std::nullopt;
    return it->second;
  }

  // Stores `value` under `key`, replacing any previous value.
  void insert(K key, V value) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    shard.map.insert_or_assign(std::move(key), std::move(value));
  }

  // Calls f(V&) on the value under `key` with its shard write-locked; returns
  // whether the key was present. `f` must not call back into this map.
  template <class F>
  bool update(const K& key, F f) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end()) return false;
    f(it->second);
    return true;
  }

  // Calls f(const K&, const V&) for every entry, shard by shard, each shard
  // read-locked while it is walked. `f` must not write to this map.
  template <class F>
  void for_each(F f) const {
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      for (const auto& [key, value] : shard.map) f(key, value);
    }
  }

  // A snapshot of the keys, shard by shard.
  std::vector<K> keys() const {
    std::vector<K> out;
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      out.reserve(out.size() + shard.map.size());
      for (const auto& entry : shard.map) out.push_back(entry.first);
    }
    return out;
  }

  std::size_t size() const {
    std::size_t total = 0;
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      total += shard.map.size();
    }
    return total;
  }

 private:
  // Cache-line aligned so that threads working on neighbouring shards do not
  // contend for one line.
  struct alignas(64) Shard {
    mutable SharedMutex mutex;
    std::unordered_map<K, V, Hash> map;
  };

  // The top bits of a multiplicative mix of the hash pick the shard, so that
  // identity-like hashes (integers) still spread and the low bits that the
  // shard's own table uses stay independent of the shard choice.
  std::size_t shard_index(const K& key) const {
    static_assert(kShards == 64, "the shift below keeps 6 bits");
    const auto h = static_cast<std::uint64_t>(hash_(key));
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 58);
  }
  Shard& shard_for(const K& key) { return shards_[shard_index(key)]; }
  const Shard& shard_for(const K& key) const { return shards_[shard_index(key)]; }

  std::array<Shard, kShards> shards_;
  [[no_unique_address]] Hash hash_;
};

}  // namespace talvorine
