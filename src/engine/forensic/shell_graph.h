// Promoter shell-company graph: entities around a listed company joined by
// related-party fund flows, searched for circular loops and shell traits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talvorine {

enum class EntityKind : std::uint8_t {
  ListedCompany = 0,
  LimitedLiabilityPartnership = 1,
  ShellCompany = 2,  // always red-flagged
  PrivateLimitedCompany = 3,
  OffshoreVehicle = 4,  // always red-flagged
};
std::string_view variant_name(EntityKind kind);

struct ShellEntity {
  std::string entity_id;
  std::string name;
  std::string registration_id;
  std::string registered_address;
  double paid_up_capital_cr = 0.0;
  std::uint32_t employee_count = 0;
  EntityKind kind = EntityKind::ListedCompany;
};

struct FundFlowEdge {
  std::string from_id;
  std::string to_id;  // need not be a node of the graph
  std::string nature;
  double amount_cr = 0.0;
};

// One circular loop: the entities from the start to the last one before the
// flow returns to the start, and the sum of the edge amounts around it.
struct ShellCycle {
  std::vector<std::string> path;
  double total_amount_cr = 0.0;
};

struct ShellGraphReport {
  std::string symbol;
  std::vector<ShellCycle> cycles;
  std::vector<std::string> red_flag_entities;
  std::uint64_t entities_analyzed = 0;
  double total_related_party_exposure_cr = 0.0;
  std::uint32_t shell_risk_score = 0;
};

struct ShellGraph {
  std::unordered_map<std::string, ShellEntity> nodes;
  // Paying entity id -> its transfers, in the order they were added.
  std::unordered_map<std::string, std::vector<FundFlowEdge>> edges;

  // Stores the entity under its id, replacing an entity of the same id.
  void insert_entity(ShellEntity entity);
  void add_edge(FundFlowEdge edge);
  ShellGraphReport analyze(std::string_view symbol) const;
};

// Depth-first search over simple paths from `current`, appending every loop
// of 3 to 6 distinct entities that returns to `start`. `visited` and `path`
// are restored before it returns.
void find_cycles(const ShellGraph& graph, const std::string& start, const std::string& current,
                 std::unordered_set<std::string>& visited, std::vector<std::string>& path,
                 std::vector<ShellCycle>& cycles, double running_amount);

// Score from the number of loops, red-flag entities and total exposure.
std::uint32_t shell_risk_score(std::uint64_t cycles, std::uint64_t red_flags, double exposure_cr);

// The built-in graph: the listed company `symbol` paying a conduit LLP.
ShellGraph shell_sample_graph(std::string_view symbol);

}  // namespace talvorine
