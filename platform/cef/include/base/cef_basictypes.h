#pragma once

#include <stddef.h>
#include <stdint.h>

// Fixed-size integer names used across the engine API.
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

// The engine's UTF-16 code unit; on Windows it is the platform's wide char.
typedef wchar_t char16;
