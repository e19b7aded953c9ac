/*
 * Checks ShellGraph. Entities are inserted by id, fund-flow edges are added between ids, and
 * analyze(symbol) reports loops, total exposure, flagged entities and a risk score from 10 to 100.
 * Loops are found by find_cycles, a depth-first search started from each inserted entity. A loop
 * of three to six entities is therefore recorded once for every member that is a node, with its
 * path starting at that member. Exposure sums every edge, each loop sums its own edges, and
 * shell_risk_score combines the loop count, flag count and exposure into the final score.
 */
#include "engine/forensic/shell_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace talvorine {
namespace {

// The display name is the id plus " Pvt Ltd". The default 50 employees and capital of 10.0 keep
// the entity clear of the red-flag rules.
ShellEntity entity(std::string id, EntityKind kind = EntityKind::PrivateLimitedCompany, std::uint32_t employees = 50,
                   double capital = 10.0) {
  std::string name = id;
  name += " Pvt Ltd";
  return ShellEntity{std::move(id), std::move(name), "U0000", "Somewhere", capital, employees, kind};
}

// A graph of well-staffed private companies with the given transfers.
ShellGraph graph_of(std::initializer_list<std::string> ids,
                    std::initializer_list<std::pair<std::string, std::string>> flows, double amount = 10.0) {
  ShellGraph g;
  for (const std::string& id : ids) g.insert_entity(entity(id));
  // Every edge carries the same amount, so exposure is the number of edges times that amount.
  for (const auto& [from, to] : flows) g.add_edge(FundFlowEdge{from, to, "Advance", amount});
  return g;
}

// Each recorded loop, keyed by its path, with the number of times it was recorded.
std::map<std::vector<std::string>, int> paths_of(const ShellGraphReport& r) {
  // Counting rather than collecting catches a loop recorded twice from the same start.
  std::map<std::vector<std::string>, int> out;
  for (const ShellCycle& c : r.cycles) ++out[c.path];
  return out;
}

TEST(ShellGraph, BuiltInGraph) {
  // Two entities, no loop, 85.0 of exposure and one flagged conduit give a score of 10 + 15 = 25.
  ShellGraphReport r = shell_sample_graph("DIXON").analyze("DIXON");
  EXPECT_EQ(r.symbol, "DIXON");
  EXPECT_EQ(r.entities_analyzed, 2u);
  EXPECT_TRUE(r.cycles.empty());
  EXPECT_DOUBLE_EQ(r.total_related_party_exposure_cr, 85.0);
  EXPECT_EQ(r.red_flag_entities,
            std::vector<std::string>{"CONDUIT_LLP: Zenith Allied Commercial LLP (Employees: 0, Capital: ₹0.10 Cr)"});
  EXPECT_EQ(r.shell_risk_score, 25u);
}

TEST(ShellGraph, SymbolNamingTheConduitReplacesTheListedNode) {
  // Building the sample under the conduit's id leaves a single entity, the listed one in place of
  // the LLP. Its edge to itself adds exposure but no loop, and no flag is raised, so only the base
  // 10 remains.
  ShellGraphReport r = shell_sample_graph("CONDUIT_LLP").analyze("CONDUIT_LLP");
  EXPECT_EQ(r.entities_analyzed, 1u);
  EXPECT_TRUE(r.cycles.empty());  // a self-loop is not a cycle
  EXPECT_DOUBLE_EQ(r.total_related_party_exposure_cr, 85.0);
  EXPECT_TRUE(r.red_flag_entities.empty());
  EXPECT_EQ(r.shell_risk_score, 10u);
}

TEST(ShellGraph, GraphsWithoutLoops) {
  // Self-loop, two-way transfer, a chain and a diamond: none is a loop of 3+.
  ShellGraph g =
      graph_of({"A", "B", "C", "D", "S"}, {{"S", "S"}, {"A", "B"}, {"B", "A"}, {"B", "C"}, {"C", "D"}, {"A", "C"}});
  // Six edges at 10.0 give an exposure of 60.0, and with no loops the score stays at the base 10.
  ShellGraphReport r = g.analyze("A");
  EXPECT_TRUE(r.cycles.empty());
  EXPECT_DOUBLE_EQ(r.total_related_party_exposure_cr, 60.0);
  EXPECT_EQ(r.shell_risk_score, 10u);
}

TEST(ShellGraph, TriangleIsRecordedOncePerStart) {
  ShellGraph g;
  for (const char* id : {"A", "B", "C"}) g.insert_entity(entity(id));
  // Distinct amounts show that each recorded loop sums only its own three edges: 1 + 2 + 4 = 7.
  g.add_edge({"A", "B", "x", 1.0});
  g.add_edge({"B", "C", "x", 2.0});
  g.add_edge({"C", "A", "x", 4.0});
  ShellGraphReport r = g.analyze("A");
  auto paths = paths_of(r);
  EXPECT_EQ(paths, (std::map<std::vector<std::string>, int>{
                       {{"A", "B", "C"}, 1}, {{"B", "C", "A"}, 1}, {{"C", "A", "B"}, 1}}));
  for (const ShellCycle& c : r.cycles) EXPECT_DOUBLE_EQ(c.total_amount_cr, 7.0);
  EXPECT_EQ(r.shell_risk_score, 60u);  // three loops: 35 x 3 capped at 50, plus 10
}

TEST(ShellGraph, SeveralOverlappingLoops) {
  // A square A-B-C-D with a chord C->A (a triangle A-B-C) and a separate
  // triangle A-E-F sharing A.
  ShellGraph g =
      graph_of({"A", "B", "C", "D", "E", "F"},
               {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}, {"C", "A"}, {"A", "E"}, {"E", "F"}, {"F", "A"}});
  // The square and the chord triangle share the edges A->B and B->C, yet each is found separately.
  // Every loop is recorded once from each of its members, giving 4 + 3 + 3 = 10 paths.
  ShellGraphReport r = g.analyze("A");
  auto paths = paths_of(r);
  std::map<std::vector<std::string>, int> expected = {
      {{"A", "B", "C", "D"}, 1}, {{"B", "C", "D", "A"}, 1}, {{"C", "D", "A", "B"}, 1}, {{"D", "A", "B", "C"}, 1},
      {{"A", "B", "C"}, 1},      {{"B", "C", "A"}, 1},      {{"C", "A", "B"}, 1},      {{"A", "E", "F"}, 1},
      {{"E", "F", "A"}, 1},      {{"F", "A", "E"}, 1}};
  EXPECT_EQ(paths, expected);
  for (const ShellCycle& c : r.cycles) {
    // Each edge carries 10.0, and a loop of n entities has n edges.
    EXPECT_DOUBLE_EQ(c.total_amount_cr, 10.0 * static_cast<double>(c.path.size()));
  }
}

TEST(ShellGraph, LoopLengthLimit) {
  // Six entities are the longest loop the search follows; seven are not found.
  auto ring = [](int n) {
    auto id = [](int i) { return std::string(1, 'N').append(std::to_string(i)); };
    ShellGraph g;
    for (int i = 0; i < n; ++i) g.insert_entity(entity(id(i)));
    for (int i = 0; i < n; ++i) g.add_edge({id(i), id((i + 1) % n), "x", 1.0});
    return g.analyze("N0");
  };
  ShellGraphReport six = ring(6);
  // The ring is recorded once per start, each time over six edges at 1.0.
  ASSERT_EQ(six.cycles.size(), 6u);
  for (const ShellCycle& c : six.cycles) {
    EXPECT_EQ(c.path.size(), 6u);
    EXPECT_DOUBLE_EQ(c.total_amount_cr, 6.0);
  }
  // A ring of seven is longer than the depth the search follows.
  EXPECT_TRUE(ring(7).cycles.empty());
}

TEST(ShellGraph, EdgesToUnknownEntitiesAreFollowedAndCounted) {
  // X is not a node, but money flows A -> X -> B -> A. Only nodes start a
  // search, so the loop is recorded from A and from B.
  ShellGraph g = graph_of({"A", "B"}, {{"A", "X"}, {"X", "B"}, {"B", "A"}}, 100.0);
  ShellGraphReport r = g.analyze("A");
  EXPECT_EQ(paths_of(r), (std::map<std::vector<std::string>, int>{{{"A", "X", "B"}, 1}, {{"B", "A", "X"}, 1}}));
  // Three edges at 100.0 give 300.0, above the 200.0 exposure line, which adds 15 to the 60 from
  // two loops.
  EXPECT_DOUBLE_EQ(r.total_related_party_exposure_cr, 300.0);
  EXPECT_EQ(r.shell_risk_score, 60u + 15u);
}

// Called directly from A: the search undoes each step it takes, so visited and path are empty
// again once it returns.
TEST(ShellGraph, FindCyclesRestoresItsSearchState) {
  ShellGraph g = graph_of({"A", "B", "C"}, {{"A", "B"}, {"B", "C"}, {"C", "A"}});
  std::unordered_set<std::string> visited;
  std::vector<std::string> path;
  std::vector<ShellCycle> cycles;
  find_cycles(g, "A", "A", visited, path, cycles, 5.0);
  EXPECT_TRUE(visited.empty());
  EXPECT_TRUE(path.empty());
  ASSERT_EQ(cycles.size(), 1u);
  // The 5.0 passed in is carried into the recorded total: 5.0 + 3 edges x 10.0 = 35.0.
  EXPECT_DOUBLE_EQ(cycles[0].total_amount_cr, 35.0);
}

TEST(ShellGraph, RedFlagRules) {
  ShellGraph g;
  g.insert_entity(entity("SELF", EntityKind::ListedCompany, 0, 0.0));  // named by the symbol
  // With no staff and capital under 1.0, HOLLOW is flagged. CAPITAL_ONE at exactly 1.0 and STAFFED
  // with three employees are not, while the shell and offshore kinds are flagged even when large.
  g.insert_entity(entity("HOLLOW", EntityKind::PrivateLimitedCompany, 0, 0.5));
  g.insert_entity(entity("CAPITAL_ONE", EntityKind::PrivateLimitedCompany, 0, 1.0));
  g.insert_entity(entity("STAFFED", EntityKind::LimitedLiabilityPartnership, 3, 0.2));
  g.insert_entity(entity("SHELL", EntityKind::ShellCompany, 900, 500.0));
  g.insert_entity(entity("OFFSHORE", EntityKind::OffshoreVehicle, 900, 500.0));
  ShellGraphReport r = g.analyze("SELF");
  // Collected into a set because the order of the flags is not checked here.
  std::set<std::string> flagged(r.red_flag_entities.begin(), r.red_flag_entities.end());
  EXPECT_EQ(flagged, (std::set<std::string>{"HOLLOW: HOLLOW Pvt Ltd (Employees: 0, Capital: ₹0.50 Cr)",
                                            "SHELL: SHELL Pvt Ltd (Employees: 900, Capital: ₹500.00 Cr)",
                                            "OFFSHORE: OFFSHORE Pvt Ltd (Employees: 900, Capital: ₹500.00 Cr)"}));
  // Three flags are capped at 30 on top of the base 10.
  EXPECT_EQ(r.shell_risk_score, 10u + 30u);
}

// From the rows: the base is 10, loops add 35 for one and 50 for two or more, flags add 15 each up
// to 30, and exposure strictly above 200.0 adds 15. The sum is capped at 100, so 5 loops, 5 flags
// and 1e9 give 105, reported as 100. Even the largest uint64 counts with 1e308 exposure give 100.
TEST(ShellGraph, RiskScoreParts) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t cycles, flags;
    double exposure;
    std::uint32_t score;
  } cases[] = {
      {0, 0, 0.0, 10}, {1, 0, 0.0, 45},   {2, 0, 0.0, 60},    {0, 1, 0.0, 25},  {0, 2, 0.0, 40},
      {0, 3, 0.0, 40}, {0, 0, 200.0, 10}, {0, 0, 200.01, 25}, {5, 5, 1e9, 100}, {kMax, kMax, 1e308, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell_risk_score(c.cycles, c.flags, c.exposure), c.score)
        << c.cycles << " " << c.flags << " " << c.exposure;
  }
}

}  // namespace
}  // namespace talvorine
