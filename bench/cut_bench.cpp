// The mesh slicer against the memory it has to move: each mesh (the runner's body and the closed
// meshes under ../shared/data/meshes) cut by a plane through its centroid, next to the "memory
// bound" (the same input read once and two halves of the same total size written once: arrays sized
// without a fill, every stream and index list written in one gather pass over the index list) and,
// when the library is installed, CGAL's Polygon_mesh_processing::split on the same mesh and plane.
// One core; every figure is the median of many runs, on a warm heap (see main). A table of the
// medians and ratios is printed after the benchmarks.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/mesh_file.h"
#include "game/cutting/MeshCut.h"
#include "tests/game/cutting/off_mesh.h"

#if HOLDRUN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

struct Victim {
  std::string name;
  CutterMesh mesh;
  CutterPlane plane;
  size_t triangles = 0;
};

const std::vector<Victim>& Victims() {
  static const std::vector<Victim> victims = [] {
    std::vector<Victim> out;
    auto add = [&](const std::string& name, const std::shared_ptr<eng::Mesh>& m) {
      if (!m || m->vertices.empty()) {
        std::fprintf(stderr, "cut_bench: cannot read %s\n", name.c_str());
        return;
      }
      Victim v{name, CutterMesh(m), {}, 0};
      glm::dvec3 sum(0.0);
      for (const eng::vec3& p : v.mesh.Vertices) sum += glm::dvec3(p);
      const eng::vec3 centroid(sum / static_cast<double>(v.mesh.Vertices.size()));
      const eng::vec3 normal(0.0f, 1.0f, 0.0f);
      v.plane = CutterPlane(centroid, normal, centroid, normal);
      for (int s = 0; s < v.mesh.SubMeshCount(); ++s)
        v.triangles += v.mesh.GetIndices(s).size() / 3;
      out.push_back(std::move(v));
    };
    auto body = std::make_shared<eng::Mesh>("runner/body");
    std::string error;
    if (!eng::read_mesh_file(holdrun_test::RunnerBodyPath(), *body, error)) body->vertices.clear();
    add("runner_body", body);
    for (const std::string& name : holdrun_test::SharedMeshNames())
      add(name, holdrun_test::ReadOffMesh(holdrun_test::SharedMeshPath(name)));
    return out;
  }();
  return victims;
}

// Medians by benchmark kind and mesh, for the table at the end.
std::map<std::string, std::map<std::string, double>>& Medians() {
  static std::map<std::string, std::map<std::string, double>> medians;
  return medians;
}

// Times each iteration itself and records the median in microseconds.
template <typename F>
void TimeEach(benchmark::State& state, const std::string& kind, const std::string& mesh, F&& run) {
  std::vector<double> us;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
  const double median = us.empty() ? 0.0 : us[us.size() / 2];
  state.counters["median_us"] = median;
  Medians()[kind][mesh] = median;
}

// --- The memory bound
// -------------------------------------------------------------------------------

// Two halves of the victim's size: the first half of its triangles to one, the rest to the other.
// Each half's arrays are sized without a fill (as the slicer's are) and written in one pass over
// the index list: every input read once, every stream, the triangle list and the sub-mesh list
// written once. What any slicer producing these arrays must move.
template <bool kSkinned>
void CopyHalf(const CutterMesh& v, const int* first, const int* last, CutterMesh& h) {
  const size_t n = static_cast<size_t>(last - first);
  h.Vertices.resize(n);
  h.Normals.resize(n);
  h.UVs.resize(n);
  if (kSkinned) h.BoneWeights.resize(n);
  h.Triangles.resize(n);
  h._subMeshIndices.resize(1);
  h._subMeshIndices[0].resize(n);
  h._subMeshCount = 1;
  const eng::vec3* vs = v.Vertices.data();
  const eng::vec3* ns = v.Normals.data();
  const eng::vec2* us = v.UVs.data();
  const eng::BoneWeight* ws = v.BoneWeights.data();
  eng::vec3* vo = h.Vertices.data();
  eng::vec3* no = h.Normals.data();
  eng::vec2* uo = h.UVs.data();
  eng::BoneWeight* wo = h.BoneWeights.data();
  int* to = h.Triangles.data();
  int* so = h._subMeshIndices[0].data();
  for (size_t i = 0; i < n; ++i) {
    const size_t from = static_cast<size_t>(first[i]);
    std::construct_at(vo + i, vs[from]);
    std::construct_at(no + i, ns[from]);
    std::construct_at(uo + i, us[from]);
    if constexpr (kSkinned) std::construct_at(wo + i, ws[from]);
    std::construct_at(to + i, static_cast<int>(i));
    std::construct_at(so + i, static_cast<int>(i));
  }
}

std::array<CutterMesh, 2> CopyIntoTwoSoups(const CutterMesh& v, const std::vector<int>& flat) {
  std::array<CutterMesh, 2> out;
  const size_t split = flat.size() / 6 * 3;
  for (int side = 0; side < 2; ++side) {
    const int* first = flat.data() + (side ? split : 0);
    const int* last = side ? flat.data() + flat.size() : flat.data() + split;
    CutterMesh& h = out[static_cast<size_t>(side)];
    if (v.HasBoneWeight()) {
      CopyHalf<true>(v, first, last, h);
      h._hasBoneWeight = true;
    } else {
      CopyHalf<false>(v, first, last, h);
    }
  }
  return out;
}

void BM_MemoryBound(benchmark::State& state, const Victim* v) {
  std::vector<int> flat;
  for (int s = 0; s < v->mesh.SubMeshCount(); ++s)
    flat.insert(flat.end(), v->mesh.GetIndices(s).begin(), v->mesh.GetIndices(s).end());
  // The halves carry every stream (the slicer writes zeros for one the mesh lacks), so this does
  // too.
  CutterMesh full = v->mesh;
  full.Normals.resize(full.Vertices.size(), eng::vec3(0.0f));
  full.UVs.resize(full.Vertices.size(), eng::vec2(0.0f));
  if (full.HasBoneWeight()) full.BoneWeights.resize(full.Vertices.size(), eng::BoneWeight{});
  TimeEach(state, "bound", v->name,
           [&] { benchmark::DoNotOptimize(CopyIntoTwoSoups(full, flat)); });
}

// --- Ours
// -------------------------------------------------------------------------------------------

void BM_MeshCut(benchmark::State& state, const Victim* v) {
  MeshCut slicer;
  slicer._leftNormalizedUV = slicer._rightNormalizedUV = true;
  TimeEach(state, "ours", v->name, [&] {
    auto halves = slicer.Cut(v->mesh, v->plane);
    benchmark::DoNotOptimize(halves);
  });
}

// --- CGAL
// -------------------------------------------------------------------------------------------

#if HOLDRUN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_CgalSplit(benchmark::State& state, const Victim* v) {
  SurfaceMesh source;
  std::vector<SurfaceMesh::Vertex_index> ids;
  for (const eng::vec3& p : v->mesh.Vertices)
    ids.push_back(source.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  for (int s = 0; s < v->mesh.SubMeshCount(); ++s) {
    const CutterVector<int>& t = v->mesh.GetIndices(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      source.add_face(ids[static_cast<size_t>(t[i])], ids[static_cast<size_t>(t[i + 1])],
                      ids[static_cast<size_t>(t[i + 2])]);
  }
  const eng::vec3 p = v->plane.Position(), n = v->plane.Normal();
  const Kernel::Plane_3 plane(Kernel::Point_3(p.x, p.y, p.z), Kernel::Vector_3(n.x, n.y, n.z));
  std::vector<double> us;
  for (auto _ : state) {
    state.PauseTiming();
    SurfaceMesh mesh = source;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    CGAL::Polygon_mesh_processing::split(mesh, plane);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
    benchmark::DoNotOptimize(mesh);
  }
  std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
  const double median = us.empty() ? 0.0 : us[us.size() / 2];
  state.counters["median_us"] = median;
  Medians()["cgal"][v->name] = median;
}
#endif

void Register() {
  for (const Victim& v : Victims()) {
    benchmark::RegisterBenchmark(("MeshCut/" + v.name).c_str(), BM_MeshCut, &v)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MemoryBound/" + v.name).c_str(), BM_MemoryBound, &v)
        ->Unit(benchmark::kMicrosecond);
#if HOLDRUN_BENCH_CGAL
    benchmark::RegisterBenchmark(("CgalSplit/" + v.name).c_str(), BM_CgalSplit, &v)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
#endif
  }
}

void PrintTable() {
  auto& m = Medians();
  std::printf("\n%-12s %9s %12s %12s %8s %12s %10s\n", "mesh", "triangles", "ours us", "bound us",
              "ours/bd", "cgal us", "cgal/ours");
  for (const Victim& v : Victims()) {
    if (!m["ours"].count(v.name)) continue;
    const double ours = m["ours"][v.name];
    const double bound = m["bound"].count(v.name) ? m["bound"][v.name] : 0.0;
    std::printf("%-12s %9zu %12.1f %12.1f %8.2f", v.name.c_str(), v.triangles, ours, bound,
                bound > 0 ? ours / bound : 0.0);
    if (m["cgal"].count(v.name)) {
      std::printf(" %12.1f %10.1f\n", m["cgal"][v.name], m["cgal"][v.name] / ours);
    } else {
      std::printf(" %12s %10s\n", "-", "-");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A game's heap is warm: freed halves go back to it, not to the kernel. glibc's defaults hand
  // blocks this size back (and fault fresh zeroed pages in on the next cut), which costs the slicer
  // and the copy alike and swamps both; HOLDRUN_BENCH_COLD_HEAP=1 keeps the defaults.
  if (!std::getenv("HOLDRUN_BENCH_COLD_HEAP")) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
