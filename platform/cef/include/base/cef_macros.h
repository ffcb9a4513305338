/*
 * Supplies macros that delete copying and assignment, or default construction too, and an OVERRIDE
 * spelling.
 */
#pragma once

#define DISALLOW_COPY_AND_ASSIGN(TypeName) \
  TypeName(const TypeName&) = delete;      \
  TypeName& operator=(const TypeName&) = delete

#define DISALLOW_IMPLICIT_CONSTRUCTORS(TypeName) \
  TypeName() = delete;                           \
  DISALLOW_COPY_AND_ASSIGN(TypeName)

#ifndef OVERRIDE
#define OVERRIDE override
#endif
