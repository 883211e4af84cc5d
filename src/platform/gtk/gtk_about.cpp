/*
 * Builds and shows a GTK About dialog from AboutInfo, setting only the fields that are present.
 */
#include "platform/gtk/gtk_about.h"

#include <string>

#include "platform/gtk/gtk_pixbuf.h"

namespace zelvar::platform::gtk {
namespace {

constexpr int kLogoSize = 128;

std::string version_text(const AboutInfo& about) {
  if (about.version && about.short_version) {
    // Version "2.1" with short version "7" gives "2.1 (7)"; with neither the text is empty and no
    // version is set.
    return *about.version + " (" + *about.short_version + ")";
  }
  if (about.version) return *about.version;
  return about.short_version.value_or("");
}

}  // namespace

void show_about_dialog(const AboutInfo& about, GtkWindow* parent) {
  GtkWidget* dialog = gtk_about_dialog_new();
  GtkAboutDialog* panel = GTK_ABOUT_DIALOG(dialog);
  if (about.name) gtk_about_dialog_set_program_name(panel, about.name->c_str());
  const std::string version = version_text(about);
  if (!version.empty()) gtk_about_dialog_set_version(panel, version.c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(panel, about.copyright->c_str());
  if (about.credits) gtk_about_dialog_set_comments(panel, about.credits->c_str());
  if (about.icon) {
    // The icon is fitted to 128 pixels; an empty result just leaves the dialog without a logo.
    ObjectRef<GdkPixbuf> logo = pixbuf_fitting(*about.icon, kLogoSize);
    if (logo) gtk_about_dialog_set_logo(panel, logo.get());
  }
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // Any response, including closing, destroys the dialog; it is shown non-modal and this function
  // returns at once.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace zelvar::platform::gtk
