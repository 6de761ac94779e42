// Index files read back without the library: straight from the bytes by the published
// layout, with the tree's shape checked, and by an independent reader (Perl XBase).
#pragma once
#include <stdio.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ndxcheck {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

struct RawTree {
  Entries entries;      // leaf entries in tree order
  std::string problem;  // empty when the tree is sound
};

// Walks the tree from the header's root: block numbers below the next free block, no block
// twice, every leaf at one depth, entries in (key, record) order, and every inner key the
// highest key below it and below the keys of the children after it.
inline RawTree ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RawTree out;
  if (bytes.size() < 1024) {
    out.problem = "shorter than two blocks";
    return out;
  }
  auto u32 = [&](size_t at) {
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
  };
  const uint32_t root = u32(0), nextFree = u32(4);
  const size_t keyLength = bytes[12] | (bytes[13] << 8);
  const size_t entry = bytes[18] | (bytes[19] << 8);
  if (size_t{nextFree} * 512 > bytes.size() || root == 0 || root >= nextFree) {
    out.problem = "header out of range";
    return out;
  }
  std::set<uint32_t> seen;
  int leafDepth = -1;
  // Returns the highest key under `block` ("" for an empty subtree).
  auto visit = [&](auto&& self, uint32_t block, int depth) -> std::string {
    if (!out.problem.empty()) return "";
    if (block == 0 || block >= nextFree || !seen.insert(block).second) {
      out.problem = "block " + std::to_string(block) + " out of range or reached twice";
      return "";
    }
    const size_t base = size_t{block} * 512;
    const size_t n = bytes[base] | (bytes[base + 1] << 8);
    if (4 + n * entry + 4 > 512) {
      out.problem = "block " + std::to_string(block) + " count too high";
      return "";
    }
    auto keyAt = [&](size_t i) { return std::string(reinterpret_cast<const char*>(&bytes[base + 4 + i * entry + 8]), keyLength); };
    if (u32(base + 4) == 0) {  // a leaf
      if (leafDepth < 0) leafDepth = depth;
      if (depth != leafDepth) out.problem = "leaves at different depths";
      for (size_t i = 0; i < n; ++i) {
        std::pair<std::string, uint32_t> e{keyAt(i), u32(base + 4 + i * entry + 4)};
        if (!out.entries.empty() && !(out.entries.back() < e)) out.problem = "entries out of order at block " + std::to_string(block);
        out.entries.push_back(e);
      }
      return n ? keyAt(n - 1) : "";
    }
    std::string highest;
    for (size_t i = 0; i <= n; ++i) {
      const size_t before = out.entries.size();
      const std::string below = self(self, u32(base + 4 + i * entry), depth + 1);
      if (i < n) {
        if (u32(base + 4 + i * entry + 4) != 0) out.problem = "inner entry with a record number";
        if (out.entries.size() > before && below > keyAt(i)) out.problem = "inner key below its child's keys";
        if (i > 0 && keyAt(i) < keyAt(i - 1)) out.problem = "inner keys out of order";
      }
      if (i > 0 && out.entries.size() > before && out.entries[before].first < keyAt(i - 1)) {
        out.problem = "child keys below the inner key before them";
      }
      if (!below.empty()) highest = below;
    }
    return highest;
  };
  visit(visit, root, 0);
  return out;
}

// Every entry of each index file in key order as Perl XBase reads it, one list a file.
inline std::vector<Entries> ReadWithXbase(const std::vector<std::string>& paths, std::string& error) {
  std::string command =
      "perl -MXBase::Index -e 'for my $f (@ARGV) { my $i = XBase::Index->new($f, type => \"ndx\") "
      "or die XBase::Index->errstr; $i->prepare_select or die $i->errstr; "
      "while (my ($k, $r) = $i->fetch) { print \"$r|$k\\n\" } print \"--\\n\" }'";
  for (const std::string& p : paths) command += " '" + p + "'";
  command += " 2>&1";
  std::vector<Entries> out(1);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "perl did not start";
    return {};
  }
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    if (s == "--") {
      out.emplace_back();
      continue;
    }
    const size_t bar = s.find('|');
    if (bar == std::string::npos) {
      error += s + "\n";
      continue;
    }
    out.back().emplace_back(s.substr(bar + 1), static_cast<uint32_t>(std::stoul(s.substr(0, bar))));
  }
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) error += "perl exit status " + std::to_string(status);
  out.pop_back();
  return out;
}

}  // namespace ndxcheck
