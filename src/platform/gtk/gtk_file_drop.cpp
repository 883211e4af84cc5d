/*
 * Takes file drags that come from other applications away from the widget's other handlers and
 * reports them through one callback as Enter, Over, Drop and Leave. One FileDropState per widget,
 * owned by the widget's object data, is shared by four signal handlers. Motion starts a data
 * request whose answer brings the paths and the Enter, and drop starts another whose answer brings
 * the Drop. Leave is put off to an idle callback so that the leave GTK sends just before a drop is
 * not reported. Drags started inside the application, and drags without a URI list, get FALSE and
 * stay with the page.
 */
#include "platform/gtk/gtk_file_drop.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_object_ref.h"

namespace zelvar::platform::gtk {
namespace {

constexpr const char* kStateKey = "zelvar-file-drop";

struct FileDropState {
  std::function<void(const FileDrag&)> report;
  GtkTargetList* uri_targets = gtk_target_list_new(nullptr, 0);
  bool active = false;      // an outside drag with a URI list is over the widget
  bool entered = false;     // its Enter has been reported (after its paths arrived)
  bool dropping = false;
  int outstanding = 0;      // data requests whose answer is ours, not the page's
  guint pending_leave = 0;  // idle source reporting Leave, unless a drop follows
  Point position;

  FileDropState() { gtk_target_list_add(uri_targets, gdk_atom_intern_static_string("text/uri-list"), 0, 0); }
  // Removing the idle source here keeps a pending Leave callback from running on freed state once
  // the widget is gone.
  ~FileDropState() {
    if (pending_leave) g_source_remove(pending_leave);
    gtk_target_list_unref(uri_targets);
  }
  void reset() {
    active = entered = dropping = false;
  }
  void emit(FileDrag::Kind kind, std::vector<std::string> paths = {}) {
    report(FileDrag{kind, std::move(paths), position});
  }
};

// URIs that g_filename_from_uri cannot turn into a local file name are skipped, so the list can be
// shorter than the drag's, or empty.
std::vector<std::string> file_paths(GtkSelectionData* selection) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(selection);
  if (!uris) return paths;
  for (gchar** uri = uris; *uri; ++uri) {
    OwnedString path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

// Fills `target` only for drags from another application; the target list holds just
// text/uri-list, so GDK_NONE means the drag offers no URI list.
bool is_outside_uri_drag(GtkWidget* widget, GdkDragContext* context, FileDropState& state,
                         GdkAtom* target) {
  if (gtk_drag_get_source_widget(context)) return false;  // started inside the application
  *target = gtk_drag_dest_find_target(widget, context, state.uri_targets);
  return *target != GDK_NONE;
}

void cancel_pending_leave(FileDropState& state) {
  if (state.pending_leave) {
    g_source_remove(state.pending_leave);
    state.pending_leave = 0;
  }
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                        gpointer data) {
  auto& state = *static_cast<FileDropState*>(data);
  GdkAtom target = GDK_NONE;
  // Returning FALSE hands the motion on, so the page handles its own drags.
  if (!is_outside_uri_drag(widget, context, state, &target)) return FALSE;
  cancel_pending_leave(state);
  state.position = Point{static_cast<double>(x), static_cast<double>(y)};
  // Trace: the first motion sets active and raises outstanding to 1. When its data arrives,
  // outstanding drops back to 0 and Enter is reported. Later motions report Over only from then
  // on, so Over never comes before Enter.
  if (!state.active) {
    state.active = true;
    ++state.outstanding;
    gtk_drag_get_data(widget, context, target, time);  // Enter follows with the paths
  } else if (state.entered) {
    state.emit(FileDrag::Kind::Over);
  }
  // Copy is the only action offered for these drags.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto& state = *static_cast<FileDropState*>(data);
  if (!state.active) return;
  // Stopping the emission keeps handlers after this one from seeing the leave.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends a leave right before a drop; only a leave without a drop is reported.
  cancel_pending_leave(state);
  // The idle callback runs after a drop signal that follows the leave, so a drop cancels it.
  // Otherwise it reports Leave only if Enter was reported, and it resets the state for the next
  // drag.
  state.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto& state = *static_cast<FileDropState*>(data);
        state.pending_leave = 0;
        if (state.entered) state.emit(FileDrag::Kind::Leave);
        state.reset();
        return G_SOURCE_REMOVE;
      },
      &state);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer data) {
  auto& state = *static_cast<FileDropState*>(data);
  GdkAtom target = GDK_NONE;
  // A drop that no earlier motion claimed is left to the page.
  if (!state.active || !is_outside_uri_drag(widget, context, state, &target)) return FALSE;
  cancel_pending_leave(state);
  state.position = Point{static_cast<double>(x), static_cast<double>(y)};
  state.dropping = true;
  // This second request's answer carries the Drop. If the first answer has not come yet,
  // outstanding reaches 2, and the Drop waits until both have arrived.
  ++state.outstanding;
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto& state = *static_cast<FileDropState*>(data);
  // With no request of ours pending, the data answers a request the page made and passes on to it.
  if (state.outstanding == 0) return;  // the page's own request
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  --state.outstanding;
  std::vector<std::string> paths = file_paths(selection);
  // A drop that arrives before any Enter still reports Enter before Drop, with the same paths.
  if (!state.entered) {
    state.entered = true;
    state.emit(FileDrag::Kind::Enter, paths);
  }
  if (state.dropping && state.outstanding == 0) {
    state.emit(FileDrag::Kind::Drop, std::move(paths));
    // Finishes the drag as successful without asking the source to delete its data, since the
    // action is a copy.
    gtk_drag_finish(context, TRUE, FALSE, time);
    state.reset();
  }
}

}  // namespace

void intercept_file_drags(GtkWidget* widget, std::function<void(const FileDrag&)> report) {
  // Freed by the destroy notify when the widget drops its object data; the destructor also removes
  // a pending Leave.
  auto* state = new FileDropState();
  state->report = std::move(report);
  g_object_set_data_full(G_OBJECT(widget), kStateKey, state,
                         [](gpointer data) { delete static_cast<FileDropState*>(data); });
  // A widget that is not yet a drop target gets one with no default behaviour, so motion and drop
  // are handled only by the signals below.
  if (!gtk_drag_dest_get_target_list(widget)) {
    static const GtkTargetEntry kUriList[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), kUriList, 1, GDK_ACTION_COPY);
  }
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
}

}  // namespace zelvar::platform::gtk
