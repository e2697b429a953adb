#include "downloads.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "glib_ptr.hpp"
#include "host/detail/download_files.hpp"

namespace host::gtk {
namespace {

constexpr const char* kJobKey = "host-download";

struct DownloadJob {
  std::string name;  // the safe name, for messages; empty until WebKit suggests one
  std::optional<downloads::DownloadFile> file;
  bool refused = false;  // cancelled here, and already said why
  bool failed = false;
};

DownloadJob* job_of(WebKitDownload* download) {
  return static_cast<DownloadJob*>(g_object_get_data(G_OBJECT(download), kJobKey));
}

void say(const DownloadJob& job, const std::string& what) {
  const std::string name = job.name.empty() ? "a download" : "download \"" + job.name + "\"";
  std::fprintf(stderr, "%s %s\n", name.c_str(), what.c_str());
}

// Where WebKit itself would put it: the XDG download directory, else the home directory.
Result<std::filesystem::path> download_directory() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (!dir || !*dir) dir = g_get_home_dir();
  if (!dir || !*dir)
    return error(ErrorKind::not_found, "there is neither a download directory nor a home directory");
  return std::filesystem::path(dir);
}

void refuse(WebKitDownload* download, DownloadJob& job, const std::string& why) {
  job.refused = true;
  job.file.reset();  // removes whatever was reserved
  say(job, "refused: " + why);
  webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  DownloadJob* job = job_of(download);
  if (!job) {  // not one of ours to place: never where WebKit would guess
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string_view suggestion = suggested ? suggested : "";
  job->name = downloads::safe_file_name(suggestion);
  auto dir = download_directory();
  if (!dir) {
    refuse(download, *job, dir.error().message);
    return TRUE;
  }
  auto file = downloads::DownloadFile::reserve(*dir, suggestion);
  if (!file) {
    refuse(download, *job, file.error().message);
    return TRUE;
  }
  GErrorPtr failure;
  auto uri = GCharPtr::adopt(g_filename_to_uri(file->staging_path().c_str(), nullptr, failure.out()));
  if (!uri) {
    refuse(download, *job, std::string("cannot name its file: ") + failure.message());
    return TRUE;
  }
  job->file = std::move(file.value());
  // WebKit writes into a directory made for this download alone: there is nothing to
  // overwrite, and it must stay so. Set before the destination, which WebKit acts on at once.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void on_failed(WebKitDownload*, GError* failure, gpointer data) {
  auto* job = static_cast<DownloadJob*>(data);
  job->failed = true;
  if (job->file) {
    auto abandoned = job->file->abandon();
    job->file.reset();
    if (!abandoned) say(*job, "left something behind: " + abandoned.error().message);
  }
  if (!job->refused)
    say(*job,
        std::string("did not complete: ") + (failure && failure->message ? failure->message : "failed"));
}

void on_finished(WebKitDownload*, gpointer data) {
  auto* job = static_cast<DownloadJob*>(data);
  if (job->failed || !job->file) return;  // "failed" came first and said so
  auto placed = job->file->complete();
  if (!placed) {
    say(*job, "could not be saved: " + placed.error().message);
    auto abandoned = job->file->abandon();
    if (!abandoned) say(*job, "left something behind: " + abandoned.error().message);
  }
  job->file.reset();
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  auto* job = new DownloadJob;
  g_object_set_data_full(G_OBJECT(download), kJobKey, job,
                         [](gpointer data) { delete static_cast<DownloadJob*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), job);
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace host::gtk
