import "@testing-library/jest-dom/vitest";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";

import { Button } from "./Button";
import { BreadcrumbLink } from "./Breadcrumb";

afterEach(cleanup);

describe("asChild", () => {
  it.each([
    [
      "Button",
      () => (
        <Button asChild variant="outline" className="ml-2">
          <a href="#/help">Help</a>
        </Button>
      ),
      "border-input",
    ],
    [
      "BreadcrumbLink",
      () => (
        <BreadcrumbLink asChild className="ml-2">
          <a href="#/help">Help</a>
        </BreadcrumbLink>
      ),
      "hover:text-foreground",
    ],
  ])("%s lends its look to the link and draws nothing of its own", (_name, draw, ownClass) => {
    const { container } = render(<div data-testid="host">{draw()}</div>);
    const host = screen.getByTestId("host");
    expect(host.children).toHaveLength(1);
    const link = host.firstElementChild!;
    expect(link.tagName).toBe("A");
    expect(link).toHaveAttribute("href", "#/help");
    expect(link).toHaveClass(ownClass, "ml-2");
    expect(container.querySelector("button")).toBeNull();
  });

  it("lets the view's class win over the block's own", () => {
    render(
      <Button size="sm" className="h-12 px-1">
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toHaveClass("h-12", "px-1");
    expect(button).not.toHaveClass("h-8");
    expect(button).not.toHaveClass("px-3");
  });
});
