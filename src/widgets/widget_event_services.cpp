// The installed event services of the widgets.
#include "widgets/widget_event_services.h"

#include "widgets/balloon/balloon_message.h"

namespace {

// Keeps one installed pointer and a neutral object to fall back on, so callers of
// widgetEventServices() get a usable reference at any time.
WidgetEventServices g_neutralWidgetServices;
WidgetEventServices* g_widgetServices = nullptr;

}  // namespace

bool WidgetEventServices::loadEventMessages(const char*, std::vector<BalloonMessage>& pages) {
    // Cleared even on failure, so pages of an earlier event cannot remain.
    pages.clear();
    return false;
}

WidgetEventServices& widgetEventServices() {
    return g_widgetServices != nullptr ? *g_widgetServices : g_neutralWidgetServices;
}

WidgetEventServices* setWidgetEventServices(WidgetEventServices* services) {
    WidgetEventServices* previous = g_widgetServices;
    g_widgetServices = services;
    return previous;
}
