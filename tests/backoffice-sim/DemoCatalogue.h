// A small demo catalogue for the standalone simulator: published as a zlib-compressed
// `AllTables` snapshot to an S3-compatible store (s3rver in development, credentials
// S3RVER/S3RVER), and named in the simulator's AllTables reply, so a kiosk logging in to
// the simulator downloads a store as a real one: menus, items with option groups, a sold-out
// item, card and cash methods, print templates with the receipt terms they need and the
// kiosk terminal's settings. Item, logo and slider pictures (drawn here) lie in the same
// bucket, readable without credentials.
#pragma once

#include <string>

#include "BackOfficeSim.h"

namespace backoffice {

struct ObjectStore {
  std::string endpoint;  // "http://127.0.0.1:4568"
  std::string bucket = "snapshots";
  std::string region = "us-east-1";
  std::string accessKey = "S3RVER";
  std::string secretKey = "S3RVER";
};

// Creates the bucket if needed, stores the snapshot and sets the AllTables reply; throws
// std::runtime_error when the store refuses.
void publishDemoCatalogue(BackOfficeSim& sim, const ObjectStore& store);

}  // namespace backoffice
