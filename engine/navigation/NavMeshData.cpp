/*
 * Turns triangle geometry into a tiled Detour navigation mesh, answers nearest-point and path
 * queries on it, carves obstacles and stores the result in a file. Bake and Load take different
 * ways to the same point: both fill the pending layers and the parameters, then BuildFromLayers
 * makes the tile cache, the mesh and the query from them. Failures in either go through Fail,
 * which leaves the object unbaked. Obstacle changes are queued in the tile cache and reach the
 * mesh in UpdateObstacles. The version changes whenever polygon references may have gone stale,
 * and holders of references compare it.
 */
#include "engine/navigation/NavMeshData.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace engine {

// FindNearest returns references as 32-bit integers, so a Detour built with 64-bit references
// would lose bits.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "polygon references are kept as 32-bit values");

namespace {

constexpr int kMaxQueryNodes = 8192;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Bake stores no layer with a higher index and Load refuses one, so both sides have to change
// together.
constexpr int kMaxLayersPerTile = 32;

// Recast keeps area 0 for "not walkable", so area i of this module is stored as i + 1.
unsigned char ToDetourArea(int area) { return static_cast<unsigned char>(area + 1); }

// Layers are small (a tile's cells, three bytes each) and live in memory, so they are kept as
// they are; the file checksum guards them instead.
struct PlainCompressor : dtTileCacheCompressor {
    // Data is stored as it is, so the worst case equals the input size.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        // Sizes of loaded layers are checked against their headers when the file is read.
        if (compressedSize < 0 || compressedSize > maxBufferSize) return DT_FAILURE | DT_INVALID_PARAM;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Polygon flags carry one bit per area so that an area mask is a Detour include-flag set.
// Rasterised surfaces come out up to one cell above the triangles (a span's top is rounded
// up), so tiles are lowered by a cell: a floor on a cell boundary lands exactly on its height.
struct FlagsFromAreas : dtTileCacheMeshProcess {
    // The tile cache calls this whenever it builds a tile's mesh, including rebuilds after
    // carving, so flags and the height shift are the same in a fresh tile and a carved one.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        params->bmin[1] -= params->ch;
        params->bmax[1] -= params->ch;
        for (int i = 0; i < params->polyCount; ++i) {
            const int a = polyAreas[i];
            // Area 3 is stored as 4 and gets flag 1 << 3 = 8, the bit an area mask uses for area
            // 3. Values outside the range get no flag, and a polygon without flags passes no
            // filter.
            polyFlags[i] = (a >= 1 && a <= NavMeshAreas::Count) ? static_cast<unsigned short>(1u << (a - 1)) : 0;
        }
    }
};

// Has no destructor, so ownership is by hand: blobs in Impl::pending are freed by Reset, and those
// taken out of it belong to whoever took them.
struct LayerBlob {
    unsigned char* data = nullptr;  // dtAlloc'd; owned by the tile cache once added
    int size = 0;
};

// Exact nearest polygon by straight-line distance (Detour's own nearest search weighs height
// differently above a polygon).
struct NearestQuery : dtPolyQuery {
    const dtNavMeshQuery* query = nullptr;
    float center[3]{};
    // Starts at infinity so that the first polygon measured is taken.
    float bestDistSqr = std::numeric_limits<float>::infinity();
    float bestPoint[3]{};
    dtPolyRef bestRef = 0;
    // Detour hands over the polygons in batches and may call this several times per query, so the
    // best result is kept in the members.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query->closestPointOnPoly(refs[i], center, closest, &over))) continue;
            const float d = dtVdistSqr(center, closest);
            // The strict comparison keeps the first polygon found when two are equally near, as on
            // a shared edge.
            if (d < bestDistSqr) {
                bestDistSqr = d;
                dtVcopy(bestPoint, closest);
                bestRef = refs[i];
            }
        }
    }
};

// Checked before values go to Detour, since comparisons with NaN are false and range tests may let
// it through.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Xor, then multiply, per byte, as in FNV-1a. Passing an earlier result as h chains several
// buffers into one hash. Saved files carry values made with these constants, so changing them
// makes existing files fail their checksum.
std::uint64_t Fnv(const void* data, size_t size, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Byte writer and bounds-checked reader for the file form.
struct Writer {
    std::vector<unsigned char> bytes;
    // Copies the bytes of the value as they lie in memory, so the file has the byte order of the
    // machine. Callers pass fixed-width types; a struct would bring its padding along.
    template <class T>
    void Put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutBytes(const unsigned char* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
};

// A failed read returns zero, doesn't advance and clears ok for good, so a caller can read a run
// of fields and check once at the end.
struct Reader {
    const unsigned char* p;
    size_t left;
    bool ok = true;
    template <class T>
    T Get() {
        T v{};
        if (left < sizeof(T)) {
            ok = false;
            return v;
        }
        // Copied rather than cast, because p may stand at an address not aligned for T.
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return v;
    }
};

constexpr char kMagic[8] = {'Q', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
// Load accepts this number alone, so it has to change with the layout written by Save.
constexpr std::uint32_t kFileVersion = 1;
// Load tests against this before it allocates the buffer for the file.
constexpr size_t kMaxFileSize = size_t(1) << 30;

}  // namespace

// The tile cache keeps pointers to the compressor, the mesh process and the allocator. They live
// here beside it, and the destructor frees the cache in its body, before the members go.
struct NavMeshData::Impl {
    PlainCompressor compressor;
    FlagsFromAreas meshProcess;
    dtTileCacheAlloc allocator;
    dtTileCache* tileCache = nullptr;
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtTileCacheParams cacheParams{};
    dtNavMeshParams meshParams{};
    int tilesX = 0;
    int tilesZ = 0;
    std::vector<LayerBlob> pending;  // layers not yet handed to the tile cache

    ~Impl() { Reset(); }
    // Tile cache and mesh parameters, the same for a bake and for a loaded file.
    void SetParams(const float* orig, const NavMeshBuildSettings& s, int tileCells, int maxTiles, int maxPolys,
                   int tilesAcross, int tilesDeep) {
        dtTileCacheParams& cp = cacheParams;
        cp = {};
        dtVcopy(cp.orig, orig);
        cp.cs = s.cellSize;
        cp.ch = s.cellHeight;
        cp.width = tileCells;
        cp.height = tileCells;
        // The agent's measures are in metres here, while Bake's rcConfig takes them in cells.
        cp.walkableHeight = s.agentHeight;
        cp.walkableRadius = s.agentRadius;
        cp.walkableClimb = s.agentClimb;
        cp.maxSimplificationError = s.maxSimplificationError;
        cp.maxTiles = maxTiles;
        cp.maxObstacles = s.maxObstacles;
        dtNavMeshParams& mp = meshParams;
        mp = {};
        dtVcopy(mp.orig, orig);
        // Tile size in metres without the border: 64 cells of 0.2 m make 12.8 m.
        mp.tileWidth = tileCells * s.cellSize;
        mp.tileHeight = tileCells * s.cellSize;
        mp.maxTiles = maxTiles;
        mp.maxPolys = maxPolys;
        tilesX = tilesAcross;
        tilesZ = tilesDeep;
    }
    // Frees in order of use, the query before the mesh it searches. Pointers are nulled so that a
    // second call, such as the one in the destructor, finds nothing left to free.
    void Reset() {
        for (auto& b : pending) dtFree(b.data);
        pending.clear();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(navMesh);
        dtFreeTileCache(tileCache);
        query = nullptr;
        navMesh = nullptr;
        tileCache = nullptr;
        tilesX = tilesZ = 0;
    }
};

NavMeshData::NavMeshData() : _impl(std::make_unique<Impl>()) {
    // 1 is also the lowest cost SetAreaCost accepts.
    std::fill(std::begin(_areaCost), std::end(_areaCost), 1.0f);
}

// Defaulted here because unique_ptr needs the complete Impl type.
NavMeshData::~NavMeshData() = default;

// Returns false so that callers can report and leave in one statement. Partly built objects and
// pending layers are freed, and the version moves on because any earlier mesh is gone.
bool NavMeshData::Fail(const std::string& message) {
    _error = message;
    _impl->Reset();
    ++_version;
    return false;
}

// Settings and area costs stay as they are; mesh, error, source hash and queued obstacle work go.
void NavMeshData::Clear() {
    _impl->Reset();
    _error.clear();
    _sourceHash = 0;
    _obstaclesDirty = false;
    ++_version;
}

// The query pointer stands for the whole mesh: a build that fails after creating it ends in Fail,
// which resets it to null.
bool NavMeshData::isBaked() const { return _impl->query != nullptr; }

// Hashes raw bytes in a fixed order, so the same triangles listed in another order give another
// value. A caller can compare it with a stored hash to see whether the source has changed.
std::uint64_t NavMeshData::HashSource(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
    std::uint64_t h = Fnv(g.vertices().data(), g.vertices().size() * sizeof(float));
    h = Fnv(g.indices().data(), g.indices().size() * sizeof(int), h);
    h = Fnv(g.areas().data(), g.areas().size(), h);
    // The settings are gathered into plain arrays, so struct padding stays out of the hash. A new
    // setting that affects the bake has to be added to one of them.
    const float fs[] = {s.cellSize,   s.cellHeight, s.agentRadius,           s.agentHeight,
                        s.agentClimb, s.agentSlope, s.maxSimplificationError};
    const int is[] = {s.tileSize, s.maxObstacles};
    h = Fnv(fs, sizeof(fs), h);
    return Fnv(is, sizeof(is), h);
}

// The old mesh is dropped before anything is checked, so a failed bake leaves no mesh. Settings
// and source hash are those of the attempt, even if it fails.
bool NavMeshData::Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    _impl->Reset();
    _error.clear();
    _obstaclesDirty = false;
    ++_version;
    _settings = settings;
    _sourceHash = HashSource(geometry, settings);
    const NavMeshBuildSettings& s = settings;
    // The upper limit on obstacles matches Detour's obstacle references, which have 16 bits for
    // the index.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f ||
        s.agentClimb < 0.0f || s.tileSize < 8 || s.maxObstacles < 1 || s.maxObstacles > 65535)
        return Fail("invalid bake settings");
    if (geometry.empty()) return Fail("no walkable geometry");

    const float* verts = geometry.vertices().data();
    const int nverts = static_cast<int>(geometry.vertices().size() / 3);
    const int* tris = geometry.indices().data();
    const int ntris = geometry.triangleCount();
    // A NaN or infinity would spoil the bounds, and with them the grid size and the tile indices.
    for (float v : geometry.vertices())
        if (!std::isfinite(v)) return Fail("geometry has a non-finite vertex");

    float bmin[3], bmax[3];
    // With a cell height of 0.1 and a lowest vertex at 0.25, the bottom below becomes 0.2 and
    // then, one cell lower, 0.1.
    rcCalcBounds(verts, nverts, bmin, bmax);
    // Cells aligned to whole multiples of the cell height, so floors at round heights are exact.
    bmin[1] = std::floor(bmin[1] / s.cellHeight) * s.cellHeight - s.cellHeight;
    bmax[1] += s.agentHeight;  // room above the highest floor

    // Rounded to the strict side: height and radius up, climb down. The defaults give 20 cells of
    // height, 4 of climb and, from 0.5 / 0.2 = 2.5, a radius of 3.
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Extra cells around a tile, so that erosion and edge filters see the neighbouring geometry
    // and tiles meet without gaps. A radius of 3 cells gives a border of 6.
    const int border = walkableRadius + 3;
    // Layer sizes are stored in single bytes, so a tile with both borders is kept to 255 cells.
    // With a border of 6 the largest tile is 243 cells; a default of 64 passes unchanged.
    const int ts = std::min(s.tileSize, 255 - 2 * border);
    // A radius of 121 cells makes the border 124 and leaves 255 - 248 = 7 cells, too few for a
    // tile.
    if (ts < 8) return Fail("agent radius too large for the cell size");
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    // Division rounded up: 130 cells in tiles of 64 give 193 / 64 = 3 tiles.
    const int tw = (gw + ts - 1) / ts;
    const int th = (gh + ts - 1) / ts;
    const float tileWorld = ts * s.cellSize;
    const float borderWorld = border * s.cellSize;

    // Walkable triangles by slope; blocked ones stay in as solid.
    const float walkableNormalY = std::cos(s.agentSlope * Mathf::Deg2Rad);
    std::vector<unsigned char> triAreas(static_cast<size_t>(ntris));
    for (int i = 0; i < ntris; ++i) {
        const float* a = &verts[tris[i * 3] * 3];
        const float* b = &verts[tris[i * 3 + 1] * 3];
        const float* c = &verts[tris[i * 3 + 2] * 3];
        float e0[3], e1[3], n[3];
        dtVsub(e0, b, a);
        dtVsub(e1, c, a);
        dtVcross(n, e0, e1);
        const float len = dtVlen(n);
        const int area = geometry.areas()[static_cast<size_t>(i)];
        // The length test keeps degenerate triangles out of the division. For a 45 degree limit
        // the normal's y must exceed about 0.707; walls give 0 and faces turned down are negative,
        // so winding matters.
        const bool walkable = len > 0.0f && n[1] / len > walkableNormalY && area != NavMeshAreas::NotWalkable;
        triAreas[static_cast<size_t>(i)] = walkable ? ToDetourArea(area) : RC_NULL_AREA;
    }

    // Triangles per tile, by their box on the ground plane grown by the tile border.
    std::vector<std::vector<int>> tileTris(static_cast<size_t>(tw) * static_cast<size_t>(th));
    for (int i = 0; i < ntris; ++i) {
        float tmin[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float tmax[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[tris[i * 3 + k] * 3];
            tmin[0] = std::min(tmin[0], v[0]);
            tmin[1] = std::min(tmin[1], v[2]);
            tmax[0] = std::max(tmax[0], v[0]);
            tmax[1] = std::max(tmax[1], v[2]);
        }
        // The border widens the range on both sides. With tiles of 12.8 m and a border of 1.2 m, a
        // triangle from 12.0 to 12.5 gives floor(10.8 / 12.8) = 0 and floor(13.7 / 12.8) = 1, so
        // it goes to both tiles. Clamping is needed because the widened box can leave the grid.
        const int x0 =
            std::clamp(static_cast<int>(std::floor((tmin[0] - bmin[0] - borderWorld) / tileWorld)), 0, tw - 1);
        const int x1 =
            std::clamp(static_cast<int>(std::floor((tmax[0] - bmin[0] + borderWorld) / tileWorld)), 0, tw - 1);
        const int z0 =
            std::clamp(static_cast<int>(std::floor((tmin[1] - bmin[2] - borderWorld) / tileWorld)), 0, th - 1);
        const int z1 =
            std::clamp(static_cast<int>(std::floor((tmax[1] - bmin[2] + borderWorld) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) tileTris[static_cast<size_t>(z * tw + x)].push_back(i);
    }

    // Created with logging and timers turned off.
    rcContext ctx(false);
    std::vector<int> localTris;
    std::vector<unsigned char> localAreas;
    for (int tz = 0; tz < th; ++tz) {
        for (int tx = 0; tx < tw; ++tx) {
            const auto& list = tileTris[static_cast<size_t>(tz * tw + tx)];
            // A tile without triangles yields no layer, and BuildFromLayers visits only columns
            // that have one.
            if (list.empty()) continue;
            // Sizes of the agent are in cells here, bounds in metres.
            rcConfig cfg{};
            cfg.cs = s.cellSize;
            cfg.ch = s.cellHeight;
            cfg.walkableSlopeAngle = s.agentSlope;
            cfg.walkableHeight = walkableHeight;
            cfg.walkableClimb = walkableClimb;
            cfg.walkableRadius = walkableRadius;
            cfg.tileSize = ts;
            cfg.borderSize = border;
            cfg.width = ts + border * 2;
            cfg.height = ts + border * 2;
            // The box starts one border before the tile and ends one after it, matching the width
            // of ts + 2 * border cells.
            cfg.bmin[0] = bmin[0] + tx * tileWorld - borderWorld;
            cfg.bmin[1] = bmin[1];
            cfg.bmin[2] = bmin[2] + tz * tileWorld - borderWorld;
            cfg.bmax[0] = bmin[0] + (tx + 1) * tileWorld + borderWorld;
            // The tiles share one vertical range, so heights in neighbouring tiles count from the
            // same base.
            cfg.bmax[1] = bmax[1];
            cfg.bmax[2] = bmin[2] + (tz + 1) * tileWorld + borderWorld;

            localTris.clear();
            localAreas.clear();
            for (int t : list) {
                localTris.insert(localTris.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
                // One area per triangle, in the same order as the index triples added above.
                localAreas.push_back(triAreas[static_cast<size_t>(t)]);
            }

            // Held with Recast's own free function, so the early returns through Fail release it.
            std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> hf(rcAllocHeightfield(), rcFreeHeightField);
            if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
                return Fail("out of memory for the heightfield");
            // The indices still refer to the whole vertex array, which is why all vertices are
            // passed for a tile's few triangles.
            if (!rcRasterizeTriangles(&ctx, verts, nverts, localTris.data(), localAreas.data(),
                                      static_cast<int>(localAreas.size()), *hf, cfg.walkableClimb))
                return Fail("rasterising failed");
            // The order matters: this filter can make low steps walkable again and would undo the
            // ledge filter if it ran after it.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

            std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                                       rcFreeCompactHeightfield);
            if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
                return Fail("out of memory for the compact heightfield");
            // The compact form holds what the later steps need, so the larger field is released
            // before more is allocated.
            hf.reset();
            // Pulls walkable ground back from edges and walls by the agent's radius, so paths can
            // treat the agent as a point. Obstacles added later miss this step and are widened by
            // the radius instead.
            if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail("erosion failed");

            std::unique_ptr<rcHeightfieldLayerSet, void (*)(rcHeightfieldLayerSet*)> lset(rcAllocHeightfieldLayerSet(),
                                                                                          rcFreeHeightfieldLayerSet);
            // Splits floors that lie above each other into flat layers, and leaves the border
            // cells out of them.
            if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset))
                return Fail("building layers failed");

            for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                // Detour's tile y runs along this engine's z axis.
                header.ty = tz;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                LayerBlob blob;
                // Allocates the blob and copies header and grids into it. It is put into pending
                // right away, where Reset can free it if a later tile fails.
                if (dtStatusFailed(dtBuildTileCacheLayer(&_impl->compressor, &header, layer.heights, layer.areas,
                                                         layer.cons, &blob.data, &blob.size)))
                    return Fail("packing a layer failed");
                _impl->pending.push_back(blob);
            }
        }
    }
    if (_impl->pending.empty()) return Fail("no walkable surface in the geometry");

    // Tile and polygon numbers share 22 bits of a 32-bit reference, since Detour wants at least 10
    // for its salt. 300 layers round up to 512 tiles, 9 bits, which leaves 13 bits or 8192
    // polygons per tile. The limit of 14 tile bits still leaves 256.
    const int maxTiles = static_cast<int>(dtNextPow2(static_cast<unsigned>(_impl->pending.size())));
    const int tileBits = static_cast<int>(dtIlog2(static_cast<unsigned>(maxTiles)));
    if (tileBits > 14) return Fail("too many tiles; use a larger tile size");
    _impl->SetParams(bmin, s, ts, maxTiles, 1 << (22 - tileBits), tw, th);
    return BuildFromLayers();
}

// Expects a Reset Impl with its parameters set and pending filled. On failure everything is freed
// through Fail.
bool NavMeshData::BuildFromLayers() {
    Impl& m = *_impl;
    m.tileCache = dtAllocTileCache();
    m.navMesh = dtAllocNavMesh();
    m.query = dtAllocNavMeshQuery();
    if (!m.tileCache || !m.navMesh || !m.query) return Fail("out of memory for the mesh");
    if (dtStatusFailed(m.tileCache->init(&m.cacheParams, &m.allocator, &m.compressor, &m.meshProcess)))
        return Fail("tile cache parameters rejected");
    if (dtStatusFailed(m.navMesh->init(&m.meshParams))) return Fail("mesh parameters rejected");

    std::vector<LayerBlob> blobs;
    // Taken out of pending so that ownership is in one place while layers are handed over; Reset
    // must not free what the tile cache already owns.
    blobs.swap(m.pending);
    for (size_t i = 0; i < blobs.size(); ++i) {
        // With this flag the tile cache frees the data once it has accepted the layer.
        if (dtStatusFailed(m.tileCache->addTile(blobs[i].data, blobs[i].size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            // The rejected layer and those after it were not taken over, so they are freed here;
            // the earlier ones go with the tile cache.
            for (size_t k = i; k < blobs.size(); ++k) dtFree(blobs[k].data);
            return Fail("a layer was rejected");
        }
    }
    std::vector<std::pair<int, int>> columns;
    for (int i = 0; i < m.tileCache->getTileCount(); ++i) {
        const dtCompressedTile* t = m.tileCache->getTile(i);
        // getTileCount gives the number of slots, and unused ones have no header.
        if (t->header) columns.emplace_back(t->header->tx, t->header->ty);
    }
    std::sort(columns.begin(), columns.end());
    // Layers of one column share x and z, and one build call handles the whole column. unique
    // removes neighbours only, hence the sort.
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (const auto& [x, z] : columns)
        if (dtStatusFailed(m.tileCache->buildNavMeshTilesAt(x, z, m.navMesh)))
            return Fail("building mesh tiles failed");
    for (int i = 0; i < m.navMesh->getMaxTiles(); ++i) {
        // The cast selects Detour's public const overload of getTile.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(m.navMesh)->getTile(i);
        // A polygon index beyond this limit would run into the tile bits of its reference and name
        // another polygon.
        if (tile && tile->header && tile->header->polyCount > m.meshParams.maxPolys)
            return Fail("too many polygons in a tile; use a smaller tile size");
    }
    if (dtStatusFailed(m.query->init(m.navMesh, kMaxQueryNodes))) return Fail("query set-up failed");
    // Counted up here as well as at the start of Bake or Load, so versions are good for comparing
    // whether they are equal, not for counting bakes.
    ++_version;
    return true;
}

// Obstacles change the result, since carving rebuilds tiles with other polygons.
int NavMeshData::polygonCount() const {
    if (!_impl->navMesh) return 0;
    int n = 0;
    const dtNavMesh* mesh = _impl->navMesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// Null while nothing is baked. The pointer dies with the next Bake, Load or Clear, so don't keep
// it across them.
dtNavMeshQuery* NavMeshData::detourQuery() const { return _impl->query; }

Vector3 NavMeshData::queryExtents() const {
    // At least four cells, so small agents still find the mesh despite voxel rounding. The
    // defaults give max(1.0, 0.8) = 1.0 across; a radius of 0.05 would give 0.8.
    const float h = std::max(2.0f * _settings.agentRadius, 4.0f * _settings.cellSize);
    return Vector3(h, std::max(_settings.agentHeight, 4.0f * _settings.cellHeight), h);
}

void NavMeshData::MakeFilter(int areaMask, dtQueryFilter& filter) const {
    // The mask bits match the polygon flags set when tiles are built. Flags have 16 bits, so a
    // mask of -1 becomes 0xffff.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    // Costs are stored under the shifted area number, the one polygons carry.
    for (int a = 0; a < NavMeshAreas::Count; ++a) filter.setAreaCost(ToDetourArea(a), _areaCost[a]);
}

void NavMeshData::SetAreaCost(int area, float cost) {
    if (area < 0 || area >= NavMeshAreas::Count || !(cost >= 1.0f)) return;  // costs below 1 break the search
    // Read by the next MakeFilter. The version stays, so agents already on their way don't replan
    // because of it.
    _areaCost[area] = cost;
}

float NavMeshData::GetAreaCost(int area) const {
    // 0 marks an unknown area; SetAreaCost doesn't let a stored cost fall that low.
    return (area >= 0 && area < NavMeshAreas::Count) ? _areaCost[area] : 0.0f;
}

// Returns 0, Detour's null reference, without a mesh, for non-finite input or when nothing is in
// the box. nearest is written only on success and may be null.
std::uint32_t NavMeshData::FindNearest(const Vector3& point, const Vector3& extents, int areaMask,
                                       Vector3* nearest) const {
    if (!_impl->query || !Finite(point) || !Finite(extents)) return 0;
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    NearestQuery q;
    q.query = _impl->query;
    q.center[0] = point.x;
    q.center[1] = point.y;
    q.center[2] = point.z;
    const float half[3] = {extents.x, extents.y, extents.z};
    // Visits polygons whose bounds overlap the box. Such a polygon can reach outside it, so the
    // nearest point may lie beyond the extents.
    _impl->query->queryPolygons(q.center, half, &filter, &q);
    if (!q.bestRef) return 0;
    if (nearest) *nearest = Vector3(q.bestPoint[0], q.bestPoint[1], q.bestPoint[2]);
    return q.bestRef;
}

bool NavMeshData::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) const {
    // Reset first, so a failed call doesn't leave an earlier hit behind.
    hit = NavMeshHit{};
    // The negated comparison rejects NaN along with negative distances.
    if (!(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return false;
    Vector3 nearest;
    const dtPolyRef ref = FindNearest(point, Vector3(maxDistance, maxDistance, maxDistance), areaMask, &nearest);
    if (!ref) return false;
    const float d = Vector3::Distance(point, nearest);
    // The search box is a cube, so it reaches further than the radius at its corners. For a
    // distance of 1, a point off by 0.9 in x and z lies 1.27 away and is refused here.
    if (d > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is enough because the reference has just come from this mesh.
    _impl->navMesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.position = nearest;
    hit.distance = d;
    // Takes back the shift of ToDetourArea: stored area 4 is area 3, mask 8.
    hit.mask = 1 << (poly->getArea() - 1);
    hit.hit = true;
    return true;
}

bool NavMeshData::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const {
    // Cleared and stamped before any check, so a failed call leaves no old corners. SetPath uses
    // mesh and version to decide whether the polygons can be reused.
    path.ClearCorners();
    path._mesh = this;
    path._meshVersion = _version;
    if (!_impl->query) return false;
    // The box comes from the baked agent size, not from the size of the agent that asks.
    const Vector3 ext = queryExtents();
    Vector3 start, end;
    const dtPolyRef startRef = FindNearest(from, ext, areaMask, &start);
    const dtPolyRef endRef = FindNearest(to, ext, areaMask, &end);
    if (!startRef || !endRef) return false;

    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const float s[3] = {start.x, start.y, start.z};
    float e[3] = {end.x, end.y, end.z};
    if (dtStatusFailed(_impl->query->findPath(startRef, endRef, s, e, &filter, polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return false;
    // As in NavMeshAgent::Plan, an unreachable goal still gives polygons, ending at the closest
    // one found. The end point is then moved onto that polygon.
    const bool complete = polys[npolys - 1] == endRef;
    if (!complete) {
        float closest[3];
        if (dtStatusFailed(_impl->query->closestPointOnPoly(polys[npolys - 1], e, closest, nullptr))) return false;
        dtVcopy(e, closest);
    }
    float straight[kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(
            _impl->query->findStraightPath(s, e, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxCorners)) ||
        ncorners == 0)
        return false;
    path._corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path._corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    // Kept beside the corners so that an agent can take the path over without searching again.
    path._polys.assign(polys, polys + npolys);
    path._target = Vector3(e[0], e[1], e[2]);
    path._status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

NavMeshObstacleRef NavMeshData::AddBoxObstacle(const Vector3& center, const Vector3& halfExtents, float yawDegrees) {
    if (!_impl->tileCache || !Finite(center) || !Finite(halfExtents) || !std::isfinite(yawDegrees)) return 0;
    const float c[3] = {center.x, center.y, center.z};
    const float r = _settings.agentRadius;
    // Widened by the agent's radius on the ground plane, since erosion isn't repeated for
    // obstacles. Half extents (1, 1, 1) with radius 0.5 become (1.5, 1, 1.5); negative extents
    // count as positive.
    const float h[3] = {std::fabs(halfExtents.x) + r, std::fabs(halfExtents.y), std::fabs(halfExtents.z) + r};
    dtObstacleRef ref = 0;
    // Detour's turn about y has this engine's sense (checked by the carving tests).
    const float yaw = yawDegrees * Mathf::Deg2Rad;
    dtStatus st = _impl->tileCache->addBoxObstacle(c, h, yaw, &ref);
    // Detour queues a limited number of obstacle requests and reports this when the queue is full.
    // UpdateObstacles works the queue off, and the request is then tried once more.
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        UpdateObstacles();
        st = _impl->tileCache->addBoxObstacle(c, h, yaw, &ref);
    }
    if (dtStatusFailed(st)) return 0;
    // The obstacle is only queued so far; the mesh keeps its shape until UpdateObstacles runs.
    _obstaclesDirty = true;
    return ref;
}

NavMeshObstacleRef NavMeshData::AddCylinderObstacle(const Vector3& bottomCenter, float radius, float height) {
    if (!_impl->tileCache || !Finite(bottomCenter) || !std::isfinite(radius) || !std::isfinite(height)) return 0;
    const float p[3] = {bottomCenter.x, bottomCenter.y, bottomCenter.z};
    // The radius grows by the agent's, as for a box, while the height stays as given.
    const float r = std::fabs(radius) + _settings.agentRadius;
    dtObstacleRef ref = 0;
    dtStatus st = _impl->tileCache->addObstacle(p, r, std::fabs(height), &ref);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        UpdateObstacles();
        st = _impl->tileCache->addObstacle(p, r, std::fabs(height), &ref);
    }
    if (dtStatusFailed(st)) return 0;
    _obstaclesDirty = true;
    return ref;
}

void NavMeshData::RemoveObstacle(NavMeshObstacleRef ref) {
    if (!_impl->tileCache || !ref) return;
    // Removal is queued in the same way, so the hole closes with the next UpdateObstacles.
    dtStatus st = _impl->tileCache->removeObstacle(ref);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        UpdateObstacles();
        st = _impl->tileCache->removeObstacle(ref);
    }
    if (dtStatusSucceed(st)) _obstaclesDirty = true;
}

void NavMeshData::UpdateObstacles() {
    if (!_impl->tileCache) return;
    // Without this, quiet frames would raise the version and make agents replan for nothing.
    if (!_obstaclesDirty) return;
    _obstaclesDirty = false;
    bool upToDate = false;
    // Each call rebuilds at most one tile; the bound only guards against a tile cache that
    // never settles.
    for (int i = 0; i < 100000 && !upToDate; ++i)
        if (dtStatusFailed(_impl->tileCache->update(0.0f, _impl->navMesh, &upToDate))) break;
    // Tiles may have been rebuilt, and this makes agents replan in their next Step.
    ++_version;
}

int NavMeshData::obstacleCount() const {
    if (!_impl->tileCache) return 0;
    int n = 0;
    for (int i = 0; i < _impl->tileCache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* ob = _impl->tileCache->getObstacle(i);
        // The loop runs over slots, used or not. A new obstacle counts from the moment it is
        // added, and a removed one until its request has been processed.
        if (ob->state == DT_OBSTACLE_PROCESSING || ob->state == DT_OBSTACLE_PROCESSED) ++n;
    }
    return n;
}

// Writes the layers from before carving, with parameters and source hash. Neither obstacles nor
// finished mesh tiles are stored; Load builds the tiles again.
bool NavMeshData::Save(const std::string& path) const {
    if (!_impl->tileCache) return false;
    Writer w;
    w.PutBytes(reinterpret_cast<const unsigned char*>(kMagic), sizeof(kMagic));
    w.Put(kFileVersion);
    w.Put(_sourceHash);
    const NavMeshBuildSettings& s = _settings;
    // Field order and widths have to match the reads in Load exactly, as the file carries no names
    // or tags.
    for (float f :
         {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.maxSimplificationError})
        w.Put(f);
    w.Put(static_cast<std::int32_t>(s.tileSize));
    w.Put(static_cast<std::int32_t>(s.maxObstacles));
    const dtTileCacheParams& cp = _impl->cacheParams;
    for (float f : {cp.orig[0], cp.orig[1], cp.orig[2]}) w.Put(f);
    // The cell count actually used, which Bake may have reduced below the tileSize setting.
    w.Put(static_cast<std::int32_t>(cp.width));
    w.Put(static_cast<std::int32_t>(cp.maxTiles));
    w.Put(static_cast<std::int32_t>(_impl->meshParams.maxPolys));
    w.Put(static_cast<std::int32_t>(_impl->tilesX));
    w.Put(static_cast<std::int32_t>(_impl->tilesZ));
    std::vector<const dtCompressedTile*> tiles;
    for (int i = 0; i < _impl->tileCache->getTileCount(); ++i) {
        const dtCompressedTile* t = _impl->tileCache->getTile(i);
        // Gathered first because the number of layers goes into the file ahead of them, and empty
        // slots must not be counted.
        if (t->header && t->data && t->dataSize > 0) tiles.push_back(t);
    }
    w.Put(static_cast<std::uint32_t>(tiles.size()));
    for (const dtCompressedTile* t : tiles) {
        w.Put(static_cast<std::uint32_t>(t->dataSize));
        w.PutBytes(t->data, static_cast<size_t>(t->dataSize));
    }
    // The checksum covers the bytes written so far, and Load expects it as the last eight bytes.
    w.Put(Fnv(w.bytes.data(), w.bytes.size()));

    // Written aside and renamed, so a crash never leaves half a file under the real name.
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Drops the present mesh first, so a failed load leaves none. Settings and source hash are
// replaced only after the whole file has passed its checks.
bool NavMeshData::Load(const std::string& path) {
    _impl->Reset();
    _error.clear();
    _obstaclesDirty = false;
    ++_version;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Tested before the buffer is allocated. A failed tellg gives -1 and ends here too.
    if (size < 0 || static_cast<size_t>(size) > kMaxFileSize) return Fail("file too large");
    in.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return Fail("cannot read " + path);

    // The size test comes first, so that the magic and the checksum can be read from the buffer.
    if (bytes.size() < sizeof(kMagic) + sizeof(std::uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return Fail("not a navigation mesh file");
    const size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof(checksum));
    if (checksum != Fnv(bytes.data(), body)) return Fail("navigation mesh file is damaged");

    Reader r{bytes.data() + sizeof(kMagic), body - sizeof(kMagic)};
    if (r.Get<std::uint32_t>() != kFileVersion) return Fail("unsupported navigation mesh file version");
    const std::uint64_t sourceHash = r.Get<std::uint64_t>();
    NavMeshBuildSettings s;
    for (float* f : {&s.cellSize, &s.cellHeight, &s.agentRadius, &s.agentHeight, &s.agentClimb, &s.agentSlope,
                     &s.maxSimplificationError})
        *f = r.Get<float>();
    s.tileSize = r.Get<std::int32_t>();
    s.maxObstacles = r.Get<std::int32_t>();
    float orig[3];
    for (float& f : orig) f = r.Get<float>();
    const int width = r.Get<std::int32_t>();
    const int maxTiles = r.Get<std::int32_t>();
    const int maxPolys = r.Get<std::int32_t>();
    const int tilesX = r.Get<std::int32_t>();
    const int tilesZ = r.Get<std::int32_t>();
    const std::uint32_t tileCount = r.Get<std::uint32_t>();
    // One check covers the reads above, since a failed read keeps ok false.
    if (!r.ok) return Fail("navigation mesh file is truncated");

    const auto finite = [](float f) { return std::isfinite(f); };
    // Comparisons of the form !(x > 0) also reject NaN. The tile count must be a power of two and
    // the polygon limit must follow from it as in Bake: 512 tiles go with 1 << 13 = 8192 polygons.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) ||
        !(s.agentClimb >= 0.0f) || !finite(s.cellSize) || !finite(s.cellHeight) || !finite(s.agentHeight) ||
        !finite(s.agentRadius) || !finite(s.agentClimb) || !finite(s.maxSimplificationError) || !finite(orig[0]) ||
        !finite(orig[1]) || !finite(orig[2]) || width < 8 || width > 255 || s.maxObstacles < 1 ||
        s.maxObstacles > 65535 || maxTiles < 1 || maxTiles > (1 << 14) ||
        maxTiles != static_cast<int>(dtNextPow2(static_cast<unsigned>(maxTiles))) ||
        maxPolys != 1 << (22 - static_cast<int>(dtIlog2(static_cast<unsigned>(maxTiles)))) || tilesX < 1 ||
        tilesZ < 1 || tilesX > 65535 || tilesZ > 65535 || tileCount < 1 || tileCount > static_cast<unsigned>(maxTiles))
        return Fail("navigation mesh file has invalid parameters");

    // The grids start after the header rounded up to four bytes, the layout dtBuildTileCacheLayer
    // writes.
    const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        const std::uint32_t dataSize = r.Get<std::uint32_t>();
        // Tested against the bytes left before the header is read. Written sizes below a header
        // would make that read run past the layer.
        if (!r.ok || dataSize > r.left || dataSize < static_cast<std::uint32_t>(headerSize))
            return Fail("navigation mesh file is truncated");
        dtTileCacheLayerHeader h;
        std::memcpy(&h, r.p, sizeof(h));
        // Three bytes belong to each cell, stored as three grids: heights, areas, links. A layer
        // of 64 by 64 has 4096 cells, so 12288 bytes must follow the header.
        const int cells = h.width * h.height;
        const unsigned char* grid = r.p + headerSize;
        bool valid =
            h.magic == DT_TILECACHE_MAGIC && h.version == DT_TILECACHE_VERSION && h.tx >= 0 && h.tx < tilesX &&
            h.ty >= 0 && h.ty < tilesZ && h.tlayer >= 0 && h.tlayer < kMaxLayersPerTile && h.width == width &&
            h.height == width && h.minx <= h.maxx && h.maxx < h.width && h.miny <= h.maxy && h.maxy < h.height &&
            h.hmin <= h.hmax && dataSize == static_cast<std::uint32_t>(headerSize + cells * 3) && finite(h.bmin[0]) &&
            finite(h.bmin[1]) && finite(h.bmin[2]) && finite(h.bmax[0]) && finite(h.bmax[1]) && finite(h.bmax[2]);
        // Neighbour links must stay inside the layer, the tile builder follows them unchecked.
        for (int c = 0; valid && c < cells; ++c) {
            const int x = c % h.width, y = c / h.width;
            // The third grid holds the links in its low four bits. By the test below, 1 leads to x
            // - 1, 2 to y + 1, 4 to x + 1 and 8 to y - 1, so a cell on an edge must not have the
            // bit pointing outwards.
            const unsigned char con = grid[2 * cells + c] & 0xf;
            valid = !((con & 1) && x == 0) && !((con & 2) && y == h.height - 1) && !((con & 4) && x == h.width - 1) &&
                    !((con & 8) && y == 0);
        }
        if (!valid) return Fail("navigation mesh file has an invalid layer");
        LayerBlob blob;
        blob.size = static_cast<int>(dataSize);
        // Allocated with dtAlloc because the tile cache, or Reset, releases it with dtFree.
        blob.data = static_cast<unsigned char*>(dtAlloc(dataSize, DT_ALLOC_PERM));
        if (!blob.data) return Fail("out of memory");
        std::memcpy(blob.data, r.p, dataSize);
        _impl->pending.push_back(blob);
        r.p += dataSize;
        r.left -= dataSize;
    }
    // Leftover bytes mean that the counts and the content don't agree, even if the checksum fits.
    if (r.left != 0) return Fail("navigation mesh file has trailing data");

    // Takes the stored width rather than s.tileSize, since Bake may have made the tiles smaller
    // than the setting.
    _impl->SetParams(orig, s, width, maxTiles, maxPolys, tilesX, tilesZ);
    _settings = s;
    _sourceHash = sourceHash;
    return BuildFromLayers();
}

}  // namespace engine
