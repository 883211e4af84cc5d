/*
 * Turns a tree of MenuNode snapshots into GTK menu widgets. fill_menu walks a node's children,
 * build_item picks a widget for each kind, and submenus recurse through fill_menu. Each
 * activatable item gets a heap ItemBinding owned by its activate handler, which posts the action
 * to the main queue. Shortcuts come from the node or, for predefined items, from the default
 * table. They are bound in the context's accel group or only drawn on the label.
 */
#include "platform/gtk/gtk_menu_builder.h"

#include <utility>

#include "platform/gtk/gtk_accelerator.h"
#include "platform/gtk/gtk_icon_names.h"
#include "platform/gtk/gtk_pixbuf.h"

namespace zelvar::platform::gtk {
namespace {

constexpr int kMenuIconSize = 16;

// Lives as long as the item widget (freed by the signal's destroy notify).
struct ItemBinding {
  // Weak so a menu that outlives its window does not keep the window alive; it is locked only when
  // the posted task runs.
  std::weak_ptr<MenuTarget> target;
  std::shared_ptr<MainQueue> queue;
  PredefinedAction action = PredefinedAction::None;
  std::uint64_t token = 0;
  std::optional<AboutInfo> about;
};

// The task copies the binding's fields, since the item and its binding may be destroyed before the
// queue runs it.
void on_item_activated(GtkMenuItem*, gpointer data) {
  const auto& binding = *static_cast<ItemBinding*>(data);
  binding.queue->post([target = binding.target, action = binding.action, token = binding.token,
                       about = binding.about] {
    auto live = target.lock();
    if (!live) return;
    if (action == PredefinedAction::None) {
      live->activate(token);
    } else {
      live->perform(action, about);
    }
  });
}

void bind_activation(GtkWidget* item, const MenuNode& node, const MenuContext& context) {
  auto* binding = new ItemBinding{context.target, context.queue, node.action, node.token,
                                  node.about};
  // The destroy notify deletes the binding when the handler is disconnected, which happens when
  // the item is destroyed.
  g_signal_connect_data(
      item, "activate", G_CALLBACK(on_item_activated), binding,
      [](gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); },
      static_cast<GConnectFlags>(0));
}

// A shell image comes first. If it cannot become a pixbuf (zero size or wrong pixel count), the
// theme name is tried, and with neither the item is built without an icon.
GtkWidget* icon_image(const MenuIcon& icon) {
  if (icon.image) {
    ObjectRef<GdkPixbuf> pixbuf = pixbuf_fitting(*icon.image, kMenuIconSize);
    if (pixbuf) return gtk_image_new_from_pixbuf(pixbuf.get());
  }
  if (icon.native_name) {
    const std::string name = theme_icon_for(*icon.native_name);
    return gtk_image_new_from_icon_name(name.c_str(), GTK_ICON_SIZE_MENU);
  }
  return nullptr;
}

// A menu item whose label can show an accelerator, with an icon in front when there is one.
GtkWidget* labelled_item(GtkWidget* item, const MenuNode& node) {
  GtkWidget* label = gtk_accel_label_new(node.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  // Ties the label to the item, so the label displays accelerators added to the item.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  GtkWidget* image = node.icon ? icon_image(*node.icon) : nullptr;
  if (!image) {
    gtk_container_add(GTK_CONTAINER(item), label);
    return item;
  }
  // Six pixels separate icon and label, and only the label expands to fill the item.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  return item;
}

// Finds the label whether labelled_item put it straight into the item or into a box beside an
// icon; an item without one yields null.
GtkAccelLabel* accel_label_of(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (GTK_IS_ACCEL_LABEL(child)) return GTK_ACCEL_LABEL(child);
  if (GTK_IS_BOX(child)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(child));
    GtkAccelLabel* found = nullptr;
    for (GList* it = children; it; it = it->next) {
      if (GTK_IS_ACCEL_LABEL(it->data)) found = GTK_ACCEL_LABEL(it->data);
    }
    g_list_free(children);
    return found;
  }
  return nullptr;
}

void attach_accelerator(GtkWidget* item, const MenuNode& node, const MenuContext& context) {
  std::optional<Accelerator> accelerator = node.accelerator;
  if (!accelerator && node.kind == MenuNode::Kind::Predefined) {
    accelerator = default_accelerator(node.action);
  }
  if (!accelerator) return;
  const std::optional<KeyBinding> binding = to_key_binding(*accelerator);
  if (!binding) return;
  // Context menus have no accel group, and editing shortcuts go to the web view. In both cases the
  // shortcut is only drawn on the label and does not fire from the menu.
  const bool bind = context.accel_group &&
                    !(node.kind == MenuNode::Kind::Predefined &&
                      accelerator_left_to_web_view(node.action));
  if (bind) {
    gtk_widget_add_accelerator(item, "activate", context.accel_group, binding->keyval,
                               binding->modifiers, GTK_ACCEL_VISIBLE);
  } else if (GtkAccelLabel* label = accel_label_of(item)) {
    gtk_accel_label_set_accel(label, binding->keyval, binding->modifiers);
  }
}

void fill_menu(GtkMenuShell* shell, const MenuNode& container, const MenuContext& context);

GtkWidget* build_submenu_item(const MenuNode& node, const MenuContext& context) {
  GtkWidget* item = labelled_item(gtk_menu_item_new(), node);
  GtkWidget* submenu = gtk_menu_new();
  // Gives the submenu the bar's accel group, so its items' shortcuts are registered with the
  // window.
  if (context.accel_group) gtk_menu_set_accel_group(GTK_MENU(submenu), context.accel_group);
  fill_menu(GTK_MENU_SHELL(submenu), node, context);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  // A disabled submenu item cannot be opened, so its children are built but unreachable.
  gtk_widget_set_sensitive(item, node.enabled);
  return item;
}

GtkWidget* build_predefined_item(const MenuNode& node, const MenuContext& context) {
  switch (node.action) {
    case PredefinedAction::Separator:
      return gtk_separator_menu_item_new();
    case PredefinedAction::Services: {
      // Linux has no system services menu: an empty, disabled submenu keeps the layout.
      GtkWidget* item = labelled_item(gtk_menu_item_new(), node);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), gtk_menu_new());
      gtk_widget_set_sensitive(item, FALSE);
      return item;
    }
    case PredefinedAction::HideOthers:
    case PredefinedAction::ShowAll: {
      // Hiding other applications is the window manager's business on Linux.
      GtkWidget* item = labelled_item(gtk_menu_item_new(), node);
      gtk_widget_set_sensitive(item, FALSE);
      return item;
    }
    // Any other predefined action gets its default shortcut and is carried out through the
    // target's perform.
    default: {
      GtkWidget* item = labelled_item(gtk_menu_item_new(), node);
      attach_accelerator(item, node, context);
      bind_activation(item, node, context);
      return item;
    }
  }
}

GtkWidget* build_item(const MenuNode& node, const MenuContext& context) {
  switch (node.kind) {
    case MenuNode::Kind::Menu:
    case MenuNode::Kind::Submenu:
      return build_submenu_item(node, context);
    case MenuNode::Kind::Predefined:
      return build_predefined_item(node, context);
    case MenuNode::Kind::Check: {
      GtkWidget* item = labelled_item(gtk_check_menu_item_new(), node);
      // Set before the handler is connected: setting the state activates the item.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
      gtk_widget_set_sensitive(item, node.enabled);
      attach_accelerator(item, node, context);
      bind_activation(item, node, context);
      return item;
    }
    case MenuNode::Kind::Item:
    case MenuNode::Kind::Icon: {
      GtkWidget* item = labelled_item(gtk_menu_item_new(), node);
      gtk_widget_set_sensitive(item, node.enabled);
      attach_accelerator(item, node, context);
      bind_activation(item, node, context);
      return item;
    }
  }
  // Reached only for a kind value outside the enumerators; a separator keeps the other items in
  // their positions.
  return gtk_separator_menu_item_new();
}

void fill_menu(GtkMenuShell* shell, const MenuNode& container, const MenuContext& context) {
  for (const MenuNode& child : container.children) {
    gtk_menu_shell_append(shell, build_item(child, context));
  }
  // A submenu is not a child of its item, so show_all does not reach it; each submenu is shown by
  // its own fill_menu call.
  gtk_widget_show_all(GTK_WIDGET(shell));
}

}  // namespace

GtkWidget* build_menu_bar(const MenuNode& bar, const MenuContext& context) {
  GtkWidget* menu_bar = gtk_menu_bar_new();
  fill_menu(GTK_MENU_SHELL(menu_bar), bar, context);
  return menu_bar;
}

GtkWidget* build_menu(const MenuNode& menu, const MenuContext& context) {
  GtkWidget* widget = gtk_menu_new();
  fill_menu(GTK_MENU_SHELL(widget), menu, context);
  return widget;
}

}  // namespace zelvar::platform::gtk
