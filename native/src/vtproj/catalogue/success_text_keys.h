// The conversion's success texts: the keys of the catalogue's [success]
// table. This list is the only one: SuccessMessages and the loader's field
// table are built from it.
#pragma once

#define VTPROJ_SUCCESS_TEXT_KEYS(KEY) \
  KEY(fixed)                          \
  KEY(already_fixed)
