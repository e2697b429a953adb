// talvo-embed: turns a distribution directory into an embedded asset set.
//
//   talvo-embed --dir DIR --name NAME --out-dir OUT [--entry /index.html] [--depfile FILE]
//
// writes OUT/NAME_table.cpp (the keys, offsets, sizes, displacements and digests) and
// OUT/NAME.bin (the Brotli streams, pulled into the program by an assembler .incbin), and
// with --depfile a Make-style list of every file and directory read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include <sodium.h>

#include "asset_plan.hpp"
#include "table_writer.hpp"

namespace fs = std::filesystem;

namespace {

// Returns false if opening, writing or closing failed, because the stream state after close()
// still carries any earlier failure.
bool write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string depfile_path(const fs::path& path) {
  std::string out;
  for (char c : path.string()) {
    if (c == ' ' || c == '\\' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int usage() {
  std::cerr << "usage: talvo-embed --dir DIR --name NAME --out-dir OUT [--entry KEY] [--depfile FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir, out_dir, depfile;
  std::string name, entry = "/index.html";
  // Arguments are read in pairs, so a flag given last without a value is a usage error with exit
  // code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--dir") {
      dir = value;
    } else if (arg == "--name") {
      name = value;
    } else if (arg == "--out-dir") {
      out_dir = value;
    } else if (arg == "--entry") {
      entry = value;
    } else if (arg == "--depfile") {
      depfile = value;
    } else {
      return usage();
    }
  }
  // The name has to be a C identifier because it goes into the generated symbols <name>_data and
  // <name>_blob.
  if (dir.empty() || out_dir.empty() || !std::regex_match(name, std::regex("[A-Za-z_][A-Za-z0-9_]*"))) {
    return usage();
  }
  // libsodium has to be started before any of its hashing runs.
  if (sodium_init() < 0) {
    std::cerr << "talvo-embed: libsodium failed to start\n";
    return 1;
  }

  std::string error;
  auto tree = embedder::read_source_tree(dir, error);
  if (!tree) {
    std::cerr << "talvo-embed: " << error << '\n';
    return 1;
  }
  auto plan = embedder::plan_assets(tree->files, entry, error);
  if (!plan) {
    std::cerr << "talvo-embed: " << error << '\n';
    return 1;
  }

  std::error_code ec;
  // A failure here is ignored on purpose, because it shows up as a write failure just below.
  fs::create_directories(out_dir, ec);
  const fs::path table = out_dir / (name + "_table.cpp");
  const fs::path blob = out_dir / (name + ".bin");
  // The blob is written before the table, and both must succeed.
  if (!write_file(blob, plan->blob) || !write_file(table, embedder::render_table(*plan, name))) {
    std::cerr << "talvo-embed: cannot write into " << out_dir << '\n';
    return 1;
  }
  if (!depfile.empty()) {
    // The only target is the table file. Each input follows as an absolute, escaped path on its
    // own continuation line.
    std::string deps = depfile_path(table) + ":";
    for (const fs::path& input : tree->inputs) deps += " \\\n  " + depfile_path(fs::absolute(input));
    if (!write_file(depfile, deps + "\n")) {
      std::cerr << "talvo-embed: cannot write " << depfile << '\n';
      return 1;
    }
  }
  // Summary printed to stdout on success.
  std::printf("talvo-embed: %s: %zu keys, %zu distinct values, %zu compressed bytes, %zu script digests\n",
              name.c_str(), plan->keys.size(), plan->distinct_values, plan->blob.size(),
              plan->global_digests.size());
  return 0;
}
