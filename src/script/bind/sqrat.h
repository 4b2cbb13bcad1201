// The binding layer: publishes C++ classes, functions, tables and constants to scripts and holds
// compiled scripts. Include this header.
#pragma once

#include "script/bind/sqrat_class.h"
#include "script/bind/sqrat_core.h"
#include "script/bind/sqrat_script.h"
#include "script/bind/sqrat_table.h"
