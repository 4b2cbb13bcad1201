// The portrait icon's empty layout.
#include "widgets/balloon/buc_icon.h"

BucIcon::BucIcon() { layout.clear(false); }

BucIcon::~BucIcon() = default;
